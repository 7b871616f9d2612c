// Fuzz target of the settings store's file (config/configs.xml). Any bytes
// must load without a crash, a hang or a sanitizer report and leave at least
// one scan set; a damaged file is kept byte for byte; and what the store then
// writes (a changed scan set, the last project, the group-server client)
// reads back the same at the next start.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the core suite.

#include "SafeFile.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "settings file: %s\n", what);
        std::abort();
    }
}

bool sameScanSets(const QList<TScanSetInfo> &a, const QList<TScanSetInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].Equals(b[i]) || a[i].Name != b[i].Name || a[i].DefaultTemplate != b[i].DefaultTemplate)
            return false;
    }
    return true;
}

// A program folder holding nothing but the file.
QString freshProgramFolder(const QByteArray &configs)
{
    static QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("program"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/config"));
    SafeFile::write(folder + QStringLiteral("/config/configs.xml"), configs);
    return folder;
}

std::unique_ptr<TSystemConfigHandler> loadedStore(const QString &folder)
{
    auto store = std::make_unique<TSystemConfigHandler>(folder, [] { return std::int64_t(1000); });
    require(store->LoadSettings(), "no scan set could be stored");
    require(!store->ScanSets().isEmpty(), "loaded without a scan set");
    return store;
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzSettingsXml(const std::uint8_t *data, std::size_t size)
{
    const QByteArray configs(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString folder = freshProgramFolder(configs);
    auto store = loadedStore(folder);
    if (!store->DamagedSettingsCopies().isEmpty())
        require(SafeFile::read(store->DamagedSettingsCopies().constFirst(), std::max<qint64>(qint64(size), 1)) == configs,
                "the damaged file was not kept as it was");
    store->GetLastProjectFileName();

    store->SaveScanSetInfo(TScanSetInfo::defaultSet(), 0, TSystemConfigHandler::ssmModify);
    store->SaveScanSetInfo(TScanSetInfo::Create(QStringLiteral("added"), 1, 2, 3, 4, 5, 1, false), -1,
                           TSystemConfigHandler::ssmAdd);
    const QString project = QStringLiteral("/elsewhere/project.qvp");
    store->SetLastProjectFileName(project);
    store->ColonyClient() = {QStringLiteral("127.0.0.1"), 9000, QStringLiteral("pw <&>")};
    store->SaveColonyClientInfo();

    const auto next = loadedStore(folder);
    require(next->DamagedSettingsCopies().isEmpty(), "a file the store wrote reads as damaged");
    require(sameScanSets(next->ScanSets(), store->ScanSets()), "the scan sets read back differently");
    require(next->GetLastProjectFileName() == project, "the last project reads back differently");
    require(next->ColonyClient().Ip == store->ColonyClient().Ip && next->ColonyClient().Port == 9000
                && next->ColonyClient().Password == store->ColonyClient().Password,
            "the group-server client reads back differently");
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzSettingsXml(data, size);
}
#endif
