/*
 * Builds the card's description of an analogue watch region: the background is drawn once, then
 * the hour, minute and second hands are added by one shared step. The size is computed last
 * because it depends on the parts filled in before it.
 */
#include "DialMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "WatchMaker.h"
#include "uClockMaker.h"
#include "uDialBinaryMatrixInfo.h"
#include "uTimerRegionInfo.h"

std::unique_ptr<BinaryMatrixInfo> DialMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TWatchRegionInfo &region = *ClassCast<TWatchRegionInfo>(&source);
    auto info = std::make_unique<DialBinaryMatrixInfo>();
    info->Rect = regionRect(region);
    info->Delta = deltaOf(region);
    // Called for its check alone: it raises the region's content error when the border leaves no
    // room.
    contentSize(region);

    const TWatchMaker maker(region, context().ColorFilter());
    info->Background = wordsOf(maker.MakeDialImage(), colorCount);
    // The maker method fills `rects` alongside the images it returns, so it must run before the
    // loop. Rectangles and pages keep the maker's order, which ties a rectangle to its image by
    // index.
    const auto addHand = [&](auto makeImages, QList<RECTANGULARPARADCB> &cardRects, TUInt16DynArrays &pages) {
        TLedRectDynArray rects;
        const TLedBitmapDynArray images = (maker.*makeImages)(rects);
        for (const TLedRect &rect : rects)
            cardRects.append(cardRect(region, rect));
        pages = FramesToWordLists(images, ClockMaker::OffColor(), colorCount);
    };
    addHand(&TWatchMaker::MakeHourLineImages, info->HourRects, info->HourPages);
    addHand(&TWatchMaker::MakeMinuteLineImages, info->MinuteRects, info->MinutePages);
    addHand(&TWatchMaker::MakeSecondLineImages, info->SecondRects, info->SecondPages);

    MakeBorderPattern(region.FlashBorder(), *info, colorCount);
    info->DataSize = info->computeDataSize();
    return info;
}
