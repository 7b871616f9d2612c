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

static QString environmentOr(const char *name, const char *built)
{
    const QByteArray value = qgetenv(name);
    return QString::fromLocal8Bit(value.isEmpty() ? QByteArray(built) : value);
}

QString appDir()
{
    return environmentOr("QV_APP_DIR", QV_APP_DIR_BUILT);
}

QString sourceDir()
{
    return environmentOr("QV_SOURCE_DIR", QV_SOURCE_DIR_BUILT);
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace TestSupport
