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

// ctest hands a discovered test only the first variable of its environment
// list, so the folders the build knows are the fallback.
static QString folderFromEnvironment(const char *name, const char *builtIn)
{
    const QByteArray value = qgetenv(name);
    return QString::fromLocal8Bit(value.isEmpty() ? QByteArray(builtIn) : value);
}

QString appDir()
{
    return folderFromEnvironment("QV_APP_DIR", QV_BUILT_APP_DIR);
}

QString sourceDir()
{
    return folderFromEnvironment("QV_SOURCE_DIR", QV_BUILT_SOURCE_DIR);
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace TestSupport
