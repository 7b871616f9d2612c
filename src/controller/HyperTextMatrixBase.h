#pragma once

#include "MatrixBase.h"
#include "uHyperTextMatrixInfo.h"

struct TEntrySettings;

// What the text and picture-and-text makers share: both turn a region into
// pages of its content area, each with how it enters and its used size.
class HyperTextMatrixBase : public MatrixBase
{
protected:
    // A description with the region's rectangle and border. Raises QvError
    // when the border leaves no content area.
    std::unique_ptr<HyperTextMatrixInfo> startPages(const TRegionInfo &region, int colorCount) const;
    // The page with its records; its words, through the colour filter's off
    // colour, are packed as the file is written.
    void appendPage(HyperTextMatrixInfo &info, const TLedBitmap &page, int colorCount, const SHOWPARADCB &show,
                    const SHOWPARAEXDCB &used) const;
    static void finishPages(HyperTextMatrixInfo &info) { info.DataSize = info.computeDataSize(); }

    // Entry effect, speed and stay time × 5.
    static SHOWPARADCB showParaOf(const TEntrySettings &settings);
};
