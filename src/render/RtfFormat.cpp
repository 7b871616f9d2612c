#include "RtfFormat.h"

#include <cmath>

namespace {

struct CharsetCodePage
{
    int charset;
    int codePage;
};

const CharsetCodePage CharsetCodePages[] = {
    {0, 1252},   // ANSI (western)
    {134, 936},  // GB2312 (simplified Chinese)
    {136, 950},  // Big5 (traditional Chinese)
};

} // namespace

namespace RtfFormat {

qreal twipsToPixels(int twips)
{
    return qreal(twips) / TwipsPerPixel;
}

int pixelsToTwips(qreal pixels)
{
    return int(std::lround(pixels * TwipsPerPixel));
}

int codePageOfCharset(int charset, int fallback)
{
    for (const CharsetCodePage &c : CharsetCodePages) {
        if (c.charset == charset)
            return c.codePage;
    }
    return fallback;
}

int charsetOfCodePage(int codePage)
{
    for (const CharsetCodePage &c : CharsetCodePages) {
        if (c.codePage == codePage)
            return c.charset;
    }
    return 134;
}

} // namespace RtfFormat
