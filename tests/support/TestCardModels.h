#pragma once

#include "CardModelWriter.h"

#include <QString>

// The card models the tests write into their card-model tables.
namespace TestCardModels {

// A single-colour card with 4 MB for signs up to `maxWidth` × `maxHeight`
// pixels; it allows no region kind and no program yet, so that a test sets
// only the limits it is about.
inline CardModelEntry sized(const QString &name, int maxWidth, int maxHeight)
{
    CardModelEntry model;
    model.Name = name;
    model.MaxWidth = maxWidth;
    model.MaxHeight = maxHeight;
    model.MaxPixels = maxWidth * maxHeight;
    model.ColorCount = 1;
    model.MemorySize = 4096;
    return model;
}

} // namespace TestCardModels

// A full-colour card that allows every region kind within generous limits,
// overlapping regions too: for tests about something other than the card.
inline CardModelEntry permissiveCardModel(const QString &name = QStringLiteral("T1"))
{
    CardModelEntry model = TestCardModels::sized(name, 2048, 512);
    model.ColorCount = 3;
    model.MaxPrograms = 20;
    model.MaxRegions = 20;
    model.AllowDynamicBackground = true;
    model.AllowFlashText = true;
    model.MaxFlashTexts = 8;
    model.AllowPicture = true;
    model.MaxPictures = 8;
    model.AllowText = true;
    model.MaxTexts = 8;
    model.AllowWatch = true;
    model.MaxWatches = 8;
    model.AllowClock = true;
    model.MaxClocks = 8;
    model.MaxTimings = 8;
    model.MaxTempretures = 8;
    model.AllowOverlappingRegions = true;
    return model;
}
