// Fuzz target of the GPRS group's settings files (config/gcsettings.xml and
// config/gprsgroups.xml); the same bytes stand as both. Any bytes must load
// without a crash, a hang or a sanitizer report; a damaged file is kept byte
// for byte; and what the store then writes (the server, the cards and groups,
// a renamed card) reads back the same at the next start.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the core suite.

#include "SafeFile.h"
#include "uGprsColonyCardGroupsInfo.h"
#include "uGprsColonySettingsInfo.h"
#include "uQuorvelHelper.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QStringList FileNames = {QStringLiteral("gcsettings.xml"), QStringLiteral("gprsgroups.xml")};

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "GPRS settings files: %s\n", what);
        std::abort();
    }
}

// A program folder holding nothing but the two files.
QString freshProgramFolder(const QByteArray &content)
{
    static QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("program"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/config"));
    for (const QString &name : FileNames)
        SafeFile::write(folder + QStringLiteral("/config/") + name, content);
    return folder;
}

// The store loaded as at a start and installed, as the group's cards are read
// through the installed one, with the server settings as they are read.
std::unique_ptr<TSystemConfigHandler> loadedStore(const QString &folder)
{
    QuorvelHelper::GetGprsColonySettings() = GprsColonySettingsInfo();
    auto store = std::make_unique<TSystemConfigHandler>(folder, [] { return std::int64_t(1000); });
    require(store->LoadSettings(), "no scan set could be stored");
    TSystemConfigHandler::SetInstance(store.get());
    return store;
}

bool sameServer(const GprsColonySettingsInfo &a, const GprsColonySettingsInfo &b)
{
    if (a.FontInfos.size() != b.FontInfos.size())
        return false;
    for (qsizetype i = 0; i < a.FontInfos.size(); ++i) {
        if (a.FontInfos[i].Height != b.FontInfos[i].Height || a.FontInfos[i].Size != b.FontInfos[i].Size)
            return false;
    }
    return a.Ip == b.Ip && a.Port == b.Port && a.Account == b.Account && a.Password == b.Password
           && a.EnableAuthen == b.EnableAuthen && a.EnableAutoFillScreen == b.EnableAutoFillScreen;
}

bool sameCard(const TColonyCardInfo &a, const TColonyCardInfo &b)
{
    return a.Id == b.Id && a.GroupId == b.GroupId && a.Name == b.Name && a.Model == b.Model && a.Width == b.Width
           && a.Height == b.Height && a.ScanSetIndex == b.ScanSetIndex && a.CommunicationType == b.CommunicationType
           && a.BrightValue == b.BrightValue && a.IsTimingSwitchScreen == b.IsTimingSwitchScreen
           && a.Capcity == b.Capcity && a.Selected == b.Selected;
}

bool sameCardsAndGroups(const TGprsColonyCardGroupsInfo &a, const TGprsColonyCardGroupsInfo &b)
{
    if (a.Cards.count() != b.Cards.count() || a.Groups.size() != b.Groups.size())
        return false;
    for (qsizetype i = 0; i < a.Cards.count(); ++i) {
        if (!sameCard(*a.Cards.at(i), *b.Cards.at(i)))
            return false;
    }
    for (qsizetype i = 0; i < a.Groups.size(); ++i) {
        if (a.Groups[i].Id != b.Groups[i].Id || a.Groups[i].Name != b.Groups[i].Name)
            return false;
    }
    return true;
}

// Once written, every card goes through the group's server as itself.
bool cardsUseTheServer(const TGprsColonyCardGroupsInfo &groups, const GprsColonySettingsInfo &server)
{
    return std::all_of(groups.Cards.begin(), groups.Cards.end(), [&server](const TColonyCardInfo *card) {
        const TGprsParameterInfo &gprs = card->GprsParameter();
        return gprs.ModemId() == card->Id && gprs.Ip() == server.Ip && gprs.Port() == server.Port
               && gprs.Account() == server.Account && gprs.Password() == server.Password
               && gprs.EnableAuth() == server.EnableAuthen;
    });
}

QStringList namesOf(const TGprsColonyCardGroupsInfo &groups)
{
    QStringList names;
    for (const TColonyCardInfo *card : groups.Cards)
        names.append(card->Name);
    return names;
}

void checkKeptAsItWas(const TSystemConfigHandler &store, const QByteArray &content)
{
    for (const QString &kept : store.DamagedSettingsCopies())
        require(SafeFile::read(kept, std::max<qint64>(content.size(), 1)) == content,
                "a damaged file was not kept as it was");
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzGprsSettings(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString folder = freshProgramFolder(content);
    auto store = loadedStore(folder);
    checkKeptAsItWas(*store, content);
    const GprsColonySettingsInfo server = QuorvelHelper::GetGprsColonySettings();
    TGprsColonyCardGroupsInfo groups;
    groups.Load();
    require(store->ColonyCardNames() == namesOf(groups), "the card names differ from the cards");

    store->SaveGprsColonySettings(server);
    store->SaveGprsColonyCardGroups(groups);
    const QString renamed = QStringLiteral("renamed <&> \"card\"");
    const bool hasCard = !groups.Cards.isEmpty();
    if (hasCard)
        require(store->RenameColonyCard(groups.Cards.at(0)->Name, renamed), "the first card was not found by name");

    const auto next = loadedStore(folder);
    require(next->DamagedSettingsCopies().isEmpty(), "a file the store wrote reads as damaged");
    require(sameServer(QuorvelHelper::GetGprsColonySettings(), server), "the server settings read back differently");
    TGprsColonyCardGroupsInfo again;
    again.Load();
    if (hasCard)
        groups.Cards.at(0)->Name = renamed;
    require(sameCardsAndGroups(again, groups), "the cards and groups read back differently");
    require(cardsUseTheServer(again, server), "a card read back does not use the group's server");
    require(next->ColonyCardNames() == namesOf(again), "the card names read back differently");
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzGprsSettings(data, size);
}
#endif
