#pragma once

#include <QString>

namespace TestSupport {

// 6,000 one-letter paragraphs at the reader's largest size: 36 KB of RTF that
// Qt would lay out for ever, and that the rich-text budget refuses as read.
inline QString tallRtf()
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs3000 ")
           + QStringLiteral("x\\par\n").repeated(6'000) + QStringLiteral("}");
}

} // namespace TestSupport
