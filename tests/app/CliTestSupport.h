#pragma once

#include "../comm/CommTestSupport.h"
#include "CliCommands.h"
#include "TestCardModels.h"
#include "TestSupport.h"
#include "uCardModelInfo.h"
#include "uLedFactory.h"
#include "uProjectHandler.h"
#include "uRegionKinds.h"
#include "uSystemConfigHandler.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <functional>

// A program folder for quorvel-cli (config/ with a card-model table and the
// default scan set, Languages/, Project/) and the project files made in it.
// The settings store and the card-model table are installed only while a
// project is made or read back: a call of the command line installs its own.
namespace CliTest {

// A single-colour card of eight programs of eight regions.
inline CardModelEntry cardModel()
{
    CardModelEntry entry = permissiveCardModel(QStringLiteral("M8"));
    entry.ColorCount = 1;
    entry.MaxPrograms = 8;
    entry.MaxRegions = 8;
    return entry;
}
// A red text in the pinned font, 16 pixels high.
inline QString redTextRtf(const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                          "\\f0\\fs24\\cf1 %1\\par}")
        .arg(text);
}

struct CallResult
{
    int status = -1;
    QString out;
    QString err;
};

class ProgramFolder
{
public:
    ProgramFolder()
    {
        EXPECT_TRUE(m_folder.isValid());
        const QDir root(m_folder.path());
        EXPECT_TRUE(root.mkpath(QStringLiteral("config")) && root.mkpath(QStringLiteral("Project")));
        EXPECT_TRUE(TestSupport::copyShippedLanguages(m_folder.path()));
        TestSupport::writeFile(root.filePath(QStringLiteral("config/CardModels.dll")),
                               CardModelWriter::table({cardModel()}, 0x3C));
        withModel([](TSystemConfigHandler &store) {
            EXPECT_TRUE(store.SaveScanSetInfo(TScanSetInfo::defaultSet(), -1, TSystemConfigHandler::ssmAdd));
        });
    }

    QString path() const { return m_folder.path(); }
    QString projectFile(const QString &name = QStringLiteral("Test.qvp")) const
    {
        return QDir(m_folder.path()).filePath(QStringLiteral("Project/") + name);
    }

    // Runs `action` with this folder's settings store and card-model table
    // installed, as the window has them.
    void withModel(const std::function<void(TSystemConfigHandler &)> &action) const
    {
        TSystemConfigHandler store(m_folder.path());
        EXPECT_TRUE(store.LoadSettings());
        TSystemConfigHandler::SetInstance(&store);
        TCardModelInfoHandler models(store.GetConfigFolder());
        TCardModelInfoHandler::SetInstance(&models);
        RegisterRegionKinds();
        action(store);
        TCardModelInfoHandler::SetInstance(nullptr);
        TSystemConfigHandler::SetInstance(nullptr);
    }

    // Saves the project `build` makes as `fileName`.
    void makeProject(const QString &fileName, const std::function<void(TLedFactoryList &)> &build) const
    {
        withModel([&](TSystemConfigHandler &) {
            TLedFactoryList project;
            build(project);
            GetProjectHandler().SaveToFile(project, fileName);
        });
    }

    // Reads the project back and hands it to `check`.
    void readProject(const QString &fileName, const std::function<void(TLedFactoryList &)> &check) const
    {
        withModel([&](TSystemConfigHandler &) {
            TLedFactoryList project;
            GetProjectHandler().LoadFromFile(project, fileName);
            check(project);
        });
    }

    CallResult run(const QStringList &arguments) const
    {
        CallResult result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        result.status = RunCli(arguments, m_folder.path(), out, err);
        out.flush();
        err.flush();
        return result;
    }

    // The call with its standard output written to `output` (which may fail,
    // as /dev/full does); `out` of the result stays empty.
    CallResult run(const QStringList &arguments, QIODevice &output) const
    {
        CallResult result;
        QTextStream out(&output);
        QTextStream err(&result.err);
        result.status = RunCli(arguments, m_folder.path(), out, err);
        err.flush();
        return result;
    }

    // The language of the command line's texts: "zh-CN.xml" or "en.xml", as
    // the window's Language menu stores the choice.
    void selectLanguage(const char *fileName) const
    {
        const int index = QByteArray(fileName) == "zh-CN.xml" ? 1 : 2;
        TestSupport::writeFile(QDir(m_folder.path()).filePath(QStringLiteral("Languages/Languages.ini")),
                               QStringLiteral("[Defines]\n简体中文=zh-CN.xml\nEnglish=en.xml\n\n[Selected]\nIndex=%1\n")
                                   .arg(index)
                                   .toUtf8());
    }

private:
    QTemporaryDir m_folder;
};

// A sign of `width` × `height` named `name` on card model M8 with one program.
inline TProgramInfo &addDisplay(TLedFactoryList &project, const QString &name, int width = 128, int height = 32)
{
    auto display = std::make_unique<TLedFactory>();
    TMonitorInfo &sign = display->MonitorInfo();
    sign.SetName(name);
    sign.Width = width;
    sign.Height = height;
    sign.SetScanSetIndex(0);
    sign.ControlCardInfo().SetModel(QStringLiteral("M8"));
    sign.ControlCardInfo().SetColorCount(1);
    TProgramInfo *program = display->Programs().add(std::make_unique<TProgramInfo>(nullptr, width, height));
    project.add(std::move(display));
    return *program;
}

template <typename Kind>
Kind &addRegion(TProgramInfo &program, int x, int width, const QString &name = {})
{
    TRegionBaseInfo place;
    place.SetX(x);
    place.SetY(0);
    place.SetWidth(width);
    place.SetHeight(program.Height());
    auto region = std::make_unique<Kind>(nullptr, &place, nullptr, program.Width(), program.Height());
    if (!name.isEmpty())
        region->SetName(name);
    return static_cast<Kind &>(*program.Regions().add(std::move(region)));
}

} // namespace CliTest
