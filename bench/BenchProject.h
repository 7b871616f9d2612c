#pragma once

// A project of text regions several megabytes long, as a sign of long
// scrolling texts makes: one 1024 × 128 display whose programs each hold
// eight 128 × 128 text regions side by side, every text about 20 KB of RTF.

#include "BenchSupport.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uRegionKinds.h"
#include "uTextRegionInfo.h"

#include <QByteArray>

namespace Bench {

constexpr int RegionsPerProgram = 8;
constexpr int RegionWidth = SignWidth / RegionsPerProgram;
// About 20 KB of RTF: eight bytes per character.
constexpr int CharactersPerText = 2400;

// A program of the display's size with eight text regions of `rtf` side by side.
inline void addEightTextRegions(TLedFactory &display, const QString &rtf)
{
    TProgramInfo *program = display.Programs().add(std::make_unique<TProgramInfo>(nullptr, SignWidth, SignHeight));
    for (int r = 0; r < RegionsPerProgram; ++r) {
        TRegionBaseInfo place;
        place.SetX(r * RegionWidth);
        place.SetY(0);
        place.SetWidth(RegionWidth);
        place.SetHeight(SignHeight);
        auto region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, SignWidth, SignHeight);
        region->SetRtfText(rtf);
        program->Regions().add(std::move(region));
    }
}

// The file's bytes with `programs` programs (64 make 10 MB).
inline QByteArray textProjectBytes(int programs)
{
    // Reading a project makes its regions through the registered kinds.
    RegisterRegionKinds();
    TLedFactoryList project;
    auto display = std::make_unique<TLedFactory>();
    display->MonitorInfo().SetName(QStringLiteral("Screen1"));
    display->MonitorInfo().Width = SignWidth;
    display->MonitorInfo().Height = SignHeight;
    const QString rtf = colouredChineseRtf(CharactersPerText);
    for (int p = 0; p < programs; ++p)
        addEightTextRegions(*display, rtf);
    project.add(std::move(display));
    return TProjectHandler::ProjectBytes(project);
}

} // namespace Bench
