#pragma once

#include "../comm/CommTestSupport.h"
#include "../program/ProjectTestSupport.h"

#include "BufferManager.h"
#include "IBuffer.h"
#include "MainFormTestSupport.h"
#include "ShippedLanguage.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "uLedFactory.h"
#include "uProjectHandler.h"
#include "uTextRegionInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What the send and USB-export windows need around them: a program folder
// with a settings store (default scan set) and a card-model table of its own,
// the real region kinds, and a project of text regions saved to a project file
// and read back, as the main window hands a display to these windows.
namespace CardRoadTest {

using CommTest::waitUntil;
using ProjectTest::readFile;

inline CardModelEntry model(const char *name, std::int64_t memoryKb, bool bigEndianWords = false)
{
    CardModelEntry entry;
    entry.Name = QString::fromLatin1(name);
    entry.MaxWidth = 2048;
    entry.MaxHeight = 512;
    entry.MaxPixels = 2048 * 512;
    entry.ColorCount = 1;
    entry.MemorySize = memoryKb;
    entry.MaxPrograms = 8;
    entry.MaxRegions = 8;
    entry.AllowText = true;
    entry.MaxTexts = 8;
    entry.BigEndianWords = bigEndianWords;
    return entry;
}

// "M8" (4 MB), "M7" (big-endian words) and "U256" (256 KB of memory).
inline QList<CardModelEntry> models()
{
    return {model("M8", 4096), model("M7", 2048, true), model("U256", 256)};
}

// A red text in the pinned font, 16 pixels high.
inline QString redTextRtf(const QString &text)
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                          "\\f0\\fs24\\cf1 %1\\par}")
        .arg(text);
}

// A program folder with the models above and the real region kinds.
class Environment : public ProjectTest::Environment
{
public:
    Environment() : ProjectTest::Environment(models()) {}

private:
    ProjectTest::ScopedRealKinds m_kinds;
};

// A one-colour sign of `width` × `height` on card model `cardModel` with one
// program of the given texts, one text region each, side by side (or all at
// the left edge, overlapping).
struct ProjectRecipe
{
    int width = 128;
    int height = 32;
    bool overlapping = false;
    QString cardModel = QStringLiteral("M8");
    QStringList texts{QStringLiteral("AB CD EF GH"), QStringLiteral("12 34 56 78 90")};
    // Applied to the sign before the project is saved (its connection, …).
    std::function<void(TMonitorInfo &)> setUpSign;
};

// The project written by the project handler and read back: what the main
// window holds when the user presses Send.
class Project
{
public:
    Project(Environment &environment, const ProjectRecipe &recipe)
    {
        TLedFactoryList built;
        auto display = std::make_unique<TLedFactory>();
        TMonitorInfo &sign = display->MonitorInfo();
        sign.SetName(QStringLiteral("Screen1"));
        sign.Width = recipe.width;
        sign.Height = recipe.height;
        sign.SetScanSetIndex(0);
        sign.ControlCardInfo().SetModel(recipe.cardModel);
        sign.ControlCardInfo().SetColorCount(1);
        if (recipe.setUpSign)
            recipe.setUpSign(sign);
        TProgramInfo *program =
            display->Programs().add(std::make_unique<TProgramInfo>(nullptr, recipe.width, recipe.height));
        const int regionWidth = recipe.width / int(recipe.texts.size());
        for (qsizetype i = 0; i < recipe.texts.size(); ++i) {
            TRegionBaseInfo place;
            place.SetX(recipe.overlapping ? 0 : int(i) * regionWidth);
            place.SetY(0);
            place.SetWidth(regionWidth);
            place.SetHeight(recipe.height);
            auto region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, recipe.width, recipe.height);
            region->SetRtfText(redTextRtf(recipe.texts.at(i)));
            program->Regions().add(std::move(region));
        }
        built.add(std::move(display));
        const QString fileName = environment.projectFolder() + QStringLiteral("Test.qvp");
        GetProjectHandler().SaveToFile(built, fileName);
        GetProjectHandler().LoadFromFile(list, fileName);
        EXPECT_EQ(list.count(), 1);
    }

    TLedFactory &display() { return *list.at(0); }
    TMonitorInfo &sign() { return display().MonitorInfo(); }

    TLedFactoryList list;
};

inline QByteArray bytesOf(const IBuffer &buffer)
{
    return BufferManager::BufferToBytes(buffer);
}

// The shipped English language file as the process-wide texts while it lives.
class ScopedEnglish : public TestSupport::ScopedShippedLanguage
{
public:
    ScopedEnglish() : ScopedShippedLanguage(1033)
    {
        EXPECT_EQ(handler().GetCurrentLanguageCode(), QStringLiteral("en"));
    }
};

} // namespace CardRoadTest
