#include "TestSupport.h"
#include "uGprsColonySettingsInfo.h"
#include "uLogHandler.h"
#include "uQuorvelHelper.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdint>

// The fuzz targets of the core library's files (fuzz/*_fuzz.cpp), linked into
// this suite so that their seed corpora are checked on every run; each aborts
// on a broken property.
int fuzzCardModelTable(const std::uint8_t *data, std::size_t size);
int fuzzSettingsXml(const std::uint8_t *data, std::size_t size);
int fuzzGprsSettings(const std::uint8_t *data, std::size_t size);
int fuzzLanguageFile(const std::uint8_t *data, std::size_t size);

namespace {

void runCorpus(const char *folder, int minimum, int (*target)(const std::uint8_t *, std::size_t))
{
    TestSupport::forEachCorpusSeed(QString::fromUtf8(folder), minimum, [target](const QByteArray &bytes) {
        target(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    });
}

} // namespace

TEST(CardModelTableCorpus, EverySeedKeepsTheReadersProperties)
{
    runCorpus(QV_CARDMODEL_CORPUS, 5, fuzzCardModelTable);
}

TEST(SettingsXmlCorpus, EverySeedKeepsTheStoresProperties)
{
    // The store installs a log in its folder; the suite's own comes back after.
    const auto previousLog = TLogHandler::Install(nullptr);
    runCorpus(QV_SETTINGS_CORPUS, 5, fuzzSettingsXml);
    TLogHandler::Install(previousLog);
}

TEST(GprsSettingsCorpus, EverySeedKeepsTheStoresProperties)
{
    // The store installs a log in its folder, and the group's server settings
    // are the process's: both come back after.
    const auto previousLog = TLogHandler::Install(nullptr);
    const GprsColonySettingsInfo previousServer = QuorvelHelper::GetGprsColonySettings();
    runCorpus(QV_GPRS_SETTINGS_CORPUS, 5, fuzzGprsSettings);
    QuorvelHelper::GetGprsColonySettings() = previousServer;
    TLogHandler::Install(previousLog);
}

TEST(LanguageFileCorpus, EverySeedKeepsTheHandlersProperties)
{
    // A damaged seed is told to the user as a warning, which the silent UI
    // services print; the properties, not the warnings, are checked here.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    runCorpus(QV_LANGUAGE_CORPUS, 5, fuzzLanguageFile);
    qInstallMessageHandler(previous);
}
