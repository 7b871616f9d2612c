#pragma once

#include "../comm/CommTestSupport.h"
#include "../program/ProjectTestSupport.h"

#include "BufferManager.h"
#include "IBuffer.h"
#include "MainFormTestSupport.h"
#include "ShippedLanguage.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "uLedFactory.h"
#include "uPictureRegionInfo.h"
#include "uProjectHandler.h"
#include "uResourceHelper.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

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
    // Adds regions of other kinds to the program, whose files go into the
    // project folder given.
    std::function<void(TProgramInfo &, const QString &projectFolder)> addRegions = nullptr;
    // A clock, a watch dial, a timer and a temperature, 32 pixels wide each,
    // side by side from the left edge after the texts.
    bool timeKinds = false;
};

// The shipped picture library as the one the program loads while it lives.
class ScopedPictureLibrary
{
public:
    ScopedPictureLibrary() { ResourceHelper::setProgramFolder(TestSupport::appDir()); }
    ~ScopedPictureLibrary() { ResourceHelper::setProgramFolder(QString()); }
    ScopedPictureLibrary(const ScopedPictureLibrary &) = delete;
    ScopedPictureLibrary &operator=(const ScopedPictureLibrary &) = delete;
};

// A picture-and-text region over the whole program with one item of each
// kind: a document, a picture, a GIF of three frames and an animated
// picture of the library (which a ScopedPictureLibrary provides).
inline void addEveryItemKind(TProgramInfo &program, const QString &projectFolder)
{
    const QSize size(program.Width(), program.Height());
    TRegionBaseInfo place;
    place.SetX(0);
    place.SetY(0);
    place.SetWidth(size.width());
    place.SetHeight(size.height());
    auto region = std::make_unique<TPictureRegionInfo>(nullptr, &place, nullptr, size.width(), size.height());

    TestSupport::writeFile(projectFolder + QStringLiteral("text.rtf"), redTextRtf(QStringLiteral("AB CD")).toLatin1());
    region->AddItem(TRtfRegion::RichText, projectFolder + QStringLiteral("text.rtf"), false, false);
    QImage picture(size / 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    picture.setPixel(1, 1, qRgb(0, 0, 0));
    TestSupport::writeFile(projectFolder + QStringLiteral("picture.png"), TestPictures::encode(picture, "PNG"));
    region->AddItem(TRtfRegion::Picture, QStringLiteral("picture.png"), false, false)->Settings = {5, 2, 4};
    QList<TestPictures::GifFrame> frames;
    for (std::uint8_t index : {1, 0, 1})
        frames.append(TestPictures::solidFrame(size, index));
    TestSupport::writeFile(projectFolder + QStringLiteral("frames.gif"),
                           TestPictures::gif(size, {0xFF000000, 0xFFFF0000}, frames));
    region->AddItem(TRtfRegion::Gif, QStringLiteral("frames.gif"), false, false)->Settings = {1, 0, 3};
    region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Fire_9_4"), false, false)->Settings = {1, 0, 2};
    program.Regions().add(std::move(region));
}

// A region of `Kind` at column `x` of a program of `area`, 32 pixels wide and
// as high as the program.
template <typename Kind>
void addRegion(TProgramInfo &program, int x, QSize area)
{
    TRegionBaseInfo place;
    place.SetX(x);
    place.SetY(0);
    place.SetWidth(32);
    place.SetHeight(area.height());
    program.Regions().add(std::make_unique<Kind>(nullptr, &place, nullptr, area.width(), area.height()));
}

// A clock, a watch dial, a timer and a temperature side by side from the
// left edge of a program of `area`.
inline void addTimeKinds(TProgramInfo &program, QSize area)
{
    addRegion<TClockRegionInfo>(program, 0, area);
    addRegion<TWatchRegionInfo>(program, 32, area);
    addRegion<TTimingRegionInfo>(program, 64, area);
    addRegion<TTempretureRegionInfo>(program, 96, area);
}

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
        for (qsizetype i = 0; i < recipe.texts.size(); ++i) {
            const int regionWidth = recipe.width / int(recipe.texts.size());
            TRegionBaseInfo place;
            place.SetX(recipe.overlapping ? 0 : int(i) * regionWidth);
            place.SetY(0);
            place.SetWidth(regionWidth);
            place.SetHeight(recipe.height);
            auto region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, recipe.width, recipe.height);
            region->SetRtfText(redTextRtf(recipe.texts.at(i)));
            program->Regions().add(std::move(region));
        }
        if (recipe.timeKinds)
            addTimeKinds(*program, QSize(recipe.width, recipe.height));
        if (recipe.addRegions)
            recipe.addRegions(*program, environment.projectFolder());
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
