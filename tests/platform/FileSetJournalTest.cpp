/*
 * Checks the journal's byte form from both sides: what toBytes writes must come back from parse
 * unchanged, and damaged bytes must give no journal. Parsing takes a set's file names along with
 * the bytes, so there are two such lists here, one of plain names and one with names that need
 * encoding. The form of the temporary names is checked last.
 */
#include "FileSetJournal.h"

#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QStringList CardSet{"ALL.scf", "ALL.scx", "ALL.rcf", "ALL.rcx", "ALL.dcf", "ALL.dcx"};
// Names that the journal writes percent-encoded.
const QStringList EncodedSet{"节目 1.txt", "100%.dat", "a+b=c", "ALL.scf"};

} // namespace

// Every state, every role and names that must be encoded read back as written.
TEST(FileSetJournal, WhatTheWriterWritesReadsBackTheSame)
{
    for (const auto state : {FileSetJournal::State::Preparing, FileSetJournal::State::Clearing,
                             FileSetJournal::State::Committing}) {
        FileSetJournal written;
        written.state = state;
        written.puts = {{"~QV1A2B3.TMP", "节目 1.txt", true}, {"~QV00000.TMP", "100%.dat", false}};
        written.removals = {"a+b=c"};
        const std::optional<FileSetJournal> read = FileSetJournal::parse(written.toBytes(), EncodedSet);
        // The lines below dereference the result, so the test has to stop here when it is empty.
        ASSERT_TRUE(read) << written.toBytes().toStdString();
        EXPECT_EQ(read->state, state);
        ASSERT_EQ(read->puts.size(), 2);
        EXPECT_EQ(read->puts.at(0).temporary, QStringLiteral("~QV1A2B3.TMP"));
        EXPECT_EQ(read->puts.at(0).name, QStringLiteral("节目 1.txt"));
        EXPECT_TRUE(read->puts.at(0).anchor);
        EXPECT_FALSE(read->puts.at(1).anchor);
        EXPECT_EQ(read->removals, QStringList{"a+b=c"});
        // Writing the parsed journal again also covers what the checks above leave out, such as
        // the second put's names.
        EXPECT_EQ(read->toBytes(), written.toBytes());
    }
}

// The seeds of the reader's fuzz target: the journals a set writes
// ("ours-…") are read, and every forged or damaged one is refused.
TEST(FileSetJournal, OnlyTheSetsOwnJournalsAreRead)
{
    const QDir corpus(QStringLiteral(QV_JOURNAL_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files);
    // A missing or empty folder would give no seeds and let the loop pass without a check.
    ASSERT_GE(seeds.size(), 20);
    for (const QString &seed : seeds) {
        const QByteArray bytes = TestSupport::readFile(corpus.filePath(seed));
        // A good seed may belong to either list; a bad one has to be refused with both.
        const bool read = FileSetJournal::parse(bytes, CardSet) || FileSetJournal::parse(bytes, EncodedSet);
        EXPECT_EQ(read, seed.startsWith(QLatin1String("ours-"))) << seed.toStdString();
    }
}

TEST(FileSetJournal, NewTemporaryNamesHaveTheFormTheReaderTakes)
{
    for (int i = 0; i < 100; ++i) {
        const QString name = FileSetJournal::newTemporaryName();
        EXPECT_TRUE(FileSetJournal::isTemporaryName(name)) << name.toStdString();
        // Lower case is taken only when the caller asks for it.
        EXPECT_TRUE(FileSetJournal::isTemporaryName(name.toLower(), Qt::CaseInsensitive));
        EXPECT_FALSE(FileSetJournal::isTemporaryName(name.toLower())) << "the writer writes them in capitals";
    }
}
