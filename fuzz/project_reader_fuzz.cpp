// Fuzz target of the project reader. The bytes are a project file, read as
// they are and once more with valid check bytes (so that the reader gets past
// them): reading either fails with the project file's error and leaves the
// project empty, or gives displays whose saved file reads back to the very
// same bytes.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the program
// suite.

#include "CardModelWriter.h"
#include "QvError.h"
#include "uCardModelInfo.h"
#include "uLedFactory.h"
#include "uProjectHandler.h"
#include "uRegionKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "project reader: %s\n", what);
        std::abort();
    }
}

// The region kinds and a card-model table of one model, as the program has
// them when it reads a project.
void prepareOnce()
{
    static QTemporaryDir folder;
    static std::unique_ptr<TCardModelInfoHandler> table = [] {
        CardModelEntry model;
        model.Name = QStringLiteral("M8");
        model.MaxWidth = 1024;
        model.MaxHeight = 256;
        model.MaxPixels = 1024 * 256;
        model.ColorCount = 3;
        QFile file(QDir(folder.path()).filePath(QStringLiteral("CardModels.dll")));
        if (file.open(QIODevice::WriteOnly))
            file.write(CardModelWriter::table({model}, 0x21));
        file.close();
        RegisterRegionKinds();
        return std::make_unique<TCardModelInfoHandler>(folder.path());
    }();
    TCardModelInfoHandler::SetInstance(table.get());
}

void checkRead(const QByteArray &content)
{
    TLedFactoryList project;
    try {
        TProjectHandler::ReadProject(content, project);
    } catch (const QvError &) {
        require(project.count() == 0, "a failed read left displays behind");
        return;
    }
    // The first save may normalise what the file held; from then on saving
    // and reading must agree.
    const QByteArray saved = TProjectHandler::ProjectBytes(project);
    TLedFactoryList again;
    try {
        TProjectHandler::ReadProject(saved, again);
    } catch (const QvError &) {
        require(false, "a saved project cannot be read");
    }
    require(TProjectHandler::ProjectBytes(again) == saved, "a saved project reads back differently");
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzProjectReader(const std::uint8_t *data, std::size_t size)
{
    prepareOnce();
    QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRead(content);
    if (content.size() >= TProjectHandler::HeaderSize) {
        TProjectHandler::SetCheckBytes(content);
        checkRead(content);
    }
    return 0;
}

#ifdef QV_FUZZ_ENTRY
#include "FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzProjectReader(data, size);
}
#endif
