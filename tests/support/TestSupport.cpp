#include "TestSupport.h"

#include "LedText.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace TestSupport {

QFont pinnedFont(int pixelSize)
{
    QFont font(QString::fromLatin1(PinnedFamily));
    font.setPixelSize(pixelSize);
    LedText::prepareFont(font);
    return font;
}

void expectPinnedFontAvailable()
{
    const QString actual = LedText::actualFamily(pinnedFont());
    ASSERT_EQ(actual, QString::fromLatin1(PinnedFamily))
        << "The pinned test font is not installed (got " << actual.toStdString()
        << "); install fonts-unifont, pixel tests cannot run with another font.";
}

QString appDir()
{
    return QString::fromLocal8Bit(qgetenv("QV_APP_DIR"));
}

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR"));
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace TestSupport
