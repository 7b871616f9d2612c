#pragma once

#include "CardPicture.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>

// The pictures of one region as its card file makes them.
struct RegionPictures
{
    // 0-based, as the card files number them.
    int Program = 0;
    int Region = 0;
    // The region's place on the sign, its border included.
    QRect Rect;
    // Each page as big as Rect, its border in the place it starts from.
    QList<QImage> Pages;
};

// The pictures of one program: its regions that have a card file, in order,
// and the whole sign with each region's first page in its place.
struct ProgramPictures
{
    int Program = 0;
    QList<RegionPictures> Regions;
    QImage Sign;
};

// What a card shows, read back from the card files of a display as the USB
// export packs them (the container, "ALL.rcf"/"ALL.rcx"): the program list,
// each program file and each region file, one pixel per LED. Nothing is drawn
// again from the project: a picture lights exactly the LEDs the files light.
//
// Pages by region kind:
// - text and picture-and-text: one picture per page of the file;
// - clock and watch dial: the background with the digits, week day and hands
//   the card lays over it at `moment` (the region's time difference applied);
// - timer: the background with the numbers line the card writes at `moment`
//   (the time between `moment` and the target, whichever way it counts);
// - temperature: the background with the unit sign at the line's origin; the
//   reading is the card's to measure and write;
// - flash text: the frame the card's script starts from.
// The whole sign also shows each program's dynamic background at its first
// frame under the regions, and the program's moving border over them.
namespace RegionPages {

// Raises QvError, naming the file, when the container or a member is not
// what the export writes (cut short, an offset outside its file).
QList<ProgramPictures> read(const QByteArray &container, const CardPictureFormat &format, QSize signSize,
                            const QDateTime &moment);

} // namespace RegionPages
