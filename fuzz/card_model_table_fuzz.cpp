// Fuzz target of the card-model table reader (config/CardModels.dll). Any
// bytes give a table or none, without a crash, a hang or a sanitizer report;
// a table holds only records the file had room for, lists each usable name
// once, and every name listed is found again by the look-ups.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the core suite.

#include "SafeFile.h"
#include "uCardModelInfo.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "card-model table: %s\n", what);
        std::abort();
    }
}

void checkTable(const TCardModelInfoHandler &table, std::size_t fileSize)
{
    require(std::size_t(table.Models().size()) * TCardModelInfo::RecordSize <= fileSize,
            "more records than the file holds");
    QStringList seen;
    for (const QString &name : table.ModelNames()) {
        require(!seen.contains(name, Qt::CaseInsensitive), "a model name listed twice");
        seen.append(name);
        // By name the first record of that name is found, usable or not.
        TCardModelInfo found;
        require(table.FindCardModelByName(name, found), "a listed model is not found");
        require(GetCardModelName(found) == name, "a look-up found another model");
        QStringList colourModes;
        table.GetColorModeList(name, colourModes);
        table.FindCardModel(name, found.ColorCount(), found.GreyCode());
        found.capacityBytes();
    }
    for (int i = 0; i < table.Models().size(); ++i) {
        TCardModelInfo record;
        require(table.GetCardModelByIndex(i, record) && record == table.Models().at(i), "a record is not at its index");
    }
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzCardModelTable(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    SafeFile::write(QDir(folder.path()).filePath(QStringLiteral("CardModels.dll")),
                    QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const TCardModelInfoHandler table(folder.path());
    checkTable(table, size);
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzCardModelTable(data, size);
}
#endif
