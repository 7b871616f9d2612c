// Fuzz target of the file-set journal's reader: the journal a USB export
// finds on a stick may hold anything. Any bytes must be read without a crash,
// a hang or a sanitizer report, and a journal taken as one of the set's names
// nothing but the set's own files and temporary files of the writer's form,
// each once, and is byte for byte what the writer writes of it. Read against
// the card's set and against a set of names that must be percent-encoded.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the platform suite.

#include "FileSetJournal.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "file-set journal: %s\n", what);
        std::abort();
    }
}

void checkAgainst(QByteArrayView bytes, const QStringList &setNames)
{
    const std::optional<FileSetJournal> journal = FileSetJournal::parse(bytes, setNames);
    if (!journal)
        return;
    require(journal->toBytes() == bytes, "a journal taken is not what its writer writes");
    QSet<QString> named;
    for (const FileSetJournal::Entry &put : journal->puts) {
        require(FileSetJournal::isTemporaryName(put.temporary), "a temporary file not of the writer's form");
        require(setNames.contains(put.name), "a file to put that is not the set's");
        require(!named.contains(put.temporary) && !named.contains(put.name), "a file named twice");
        named.insert(put.temporary);
        named.insert(put.name);
    }
    for (const QString &name : journal->removals) {
        require(setNames.contains(name), "a file to remove that is not the set's");
        require(!named.contains(name), "a file named twice");
        named.insert(name);
    }
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzFileSetJournal(const std::uint8_t *data, std::size_t size)
{
    static const QStringList cardSet{QStringLiteral("ALL.scf"), QStringLiteral("ALL.scx"), QStringLiteral("ALL.rcf"),
                                     QStringLiteral("ALL.rcx"), QStringLiteral("ALL.dcf"), QStringLiteral("ALL.dcx")};
    static const QStringList encodedSet{QStringLiteral("节目 1.txt"), QStringLiteral("100%.dat"),
                                        QStringLiteral("a+b=c"), QStringLiteral("ALL.scf")};
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkAgainst(bytes, cardSet);
    checkAgainst(bytes, encodedSet);
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzFileSetJournal(data, size);
}
#endif
