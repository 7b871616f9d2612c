#pragma once

#include "uTimingMaker.h"

class TTempretureRegionInfo;

// A temperature read-out's parts.
class TempretureMaker : public ValuePartMaker<TTempretureRegionInfo>
{
public:
    // The sample value and the unit sign.
    static QStringList GetTexts(TTempretureRegionInfo &region);
};
