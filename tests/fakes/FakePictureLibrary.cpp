// A stand-in picture library whose answers depend on the picture index at the
// end of the key:
//   0: a 64 × 32 BMP, red with a green top-left pixel (drawn centred)
//   1: a 200 × 150 BMP whose pixel (x, y) is RGB(x, y, 0) (drawn cut)
//   2: bytes that are no picture, result 1
//   3: nothing, result 0
//   any other: the text "<key>|<number>" in UTF-8, result 1
#include "PictureLibraryAbi.h"

#include <QBuffer>
#include <QImage>
#include <QString>

namespace {

QByteArray bmpFile(const QImage &image)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return file;
}

QByteArray smallPicture()
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    image.setPixel(0, 0, qRgb(0, 255, 0));
    return bmpFile(image);
}

QByteArray largePicture()
{
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    return bmpFile(image);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int LoadRes(const char16_t *key, int number, QvPictureStream *stream)
{
    const QString text = QString::fromUtf16(key);
    QByteArray answer;
    switch (text.section(QLatin1Char('_'), -1).toInt()) {
    case 0: answer = smallPicture(); break;
    case 1: answer = largePicture(); break;
    case 2: answer = "not a picture"; break;
    case 3: return 0;
    default: answer = (text + QLatin1Char('|') + QString::number(number)).toUtf8(); break;
    }
    return stream->write(stream->context, reinterpret_cast<const unsigned char *>(answer.constData()), int(answer.size()));
}
