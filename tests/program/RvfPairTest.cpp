// A rich-text item's RTF file and its ".rvf" companion, saved as a pair.

#include "KilledWrite.h"
#include "RvfFile.h"
#include "TestSupport.h"
#include "uRtfMaker.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

std::unique_ptr<QTextDocument> documentWith(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor(document.get()).insertText(text);
    return document;
}

// What the page maker shows of the item.
QString shownText(const QString &rtfFile)
{
    RtfMaker pages(false, false);
    pages.LoadRtfFile(rtfFile, 160, 32);
    return pages.GetEdit().GetText();
}

} // namespace

// Killed at each step of a save (two files, four steps each), the item reads
// as the old document or the new one, never as the old companion beside the
// new RTF; from the last step on, as the new one. The next save leaves the
// pair and nothing else.
TEST(RvfPair, ASaveKilledAtEachStepShowsTheOldDocumentOrTheNewOne)
{
    QTemporaryDir folder;
    const QString rtf = QDir(folder.path()).filePath(QStringLiteral("qv1000.rtf"));
    const QString companion = RvfFile::companionOf(rtf);
    const auto oldDocument = documentWith(QStringLiteral("old text"));
    const auto newDocument = documentWith(QStringLiteral("new text"));
    RvfFile::writePair(*newDocument, rtf);
    const QByteArray newRtf = readFile(rtf);
    const QByteArray newCompanion = readFile(companion);
    const int steps = 8;
    for (int step = 0; step < steps; ++step) {
        RvfFile::writePair(*oldDocument, rtf);
        const QByteArray oldRtf = readFile(rtf);
        const QByteArray oldCompanion = readFile(companion);

        ASSERT_TRUE(TestSupport::killedAtWriteStep(step, [&] { RvfFile::writePair(*newDocument, rtf); })) << step;

        const bool done = step == steps - 1;
        EXPECT_EQ(shownText(rtf), done ? QStringLiteral("new text") : QStringLiteral("old text")) << step;
        QTextDocument fromCompanion;
        if (RvfFile::readCompanionOf(rtf, fromCompanion)) {
            EXPECT_EQ(fromCompanion.toPlainText(), shownText(rtf)) << step;
        }
        EXPECT_EQ(readFile(rtf), done ? newRtf : oldRtf) << step;
        EXPECT_TRUE(readFile(companion) == oldCompanion || readFile(companion) == newCompanion) << step;
    }
    RvfFile::writePair(*newDocument, rtf);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("qv1000.rtf"), QStringLiteral("qv1000.rtf.rvf")}));
    EXPECT_FALSE(TestSupport::killedAtWriteStep(steps, [&] { RvfFile::writePair(*newDocument, rtf); }));
}

// A companion names the RTF file it was written with: beside another one (a
// copy of the item keeps both together) it gives way; one of the first
// version, which names none, is still read.
TEST(RvfPair, ACompanionIsReadOnlyBesideTheRtfItWasWrittenWith)
{
    QTemporaryDir folder;
    const QString rtf = QDir(folder.path()).filePath(QStringLiteral("item.rtf"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy.rtf"));
    RvfFile::writePair(*documentWith(QStringLiteral("saved")), rtf);
    ASSERT_TRUE(QFile::copy(rtf, copy));
    ASSERT_TRUE(QFile::copy(RvfFile::companionOf(rtf), RvfFile::companionOf(copy)));
    QTextDocument read;
    EXPECT_TRUE(RvfFile::readCompanionOf(copy, read));
    EXPECT_EQ(read.toPlainText(), QStringLiteral("saved"));

    writeFile(rtf, readFile(rtf).replace("saved", "other"));
    EXPECT_FALSE(RvfFile::readCompanionOf(rtf, read));
    EXPECT_EQ(shownText(rtf), QStringLiteral("other"));
    QFile::remove(rtf);
    EXPECT_FALSE(RvfFile::readCompanionOf(rtf, read)) << "no RTF file to accompany";

    RvfFile::write(*documentWith(QStringLiteral("first version")), RvfFile::companionOf(copy));
    EXPECT_EQ(readFile(RvfFile::companionOf(copy)).mid(4, 2), QByteArray("\x01\x00", 2));
    EXPECT_TRUE(RvfFile::readCompanionOf(copy, read));
    EXPECT_EQ(shownText(copy), QStringLiteral("first version"));
}
