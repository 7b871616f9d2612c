/*
 * Builds the frameless splash window entirely in its constructor: a picture, the version text over
 * it, and a place at the centre of the primary screen. The drawn picture is set first and a PNG
 * from the program's folder may then replace it, so a file that cannot be read or decoded changes
 * nothing. The size is fixed before the centre is worked out from it.
 */
#include "FormSplash.h"

#include "LanguageHandler.h"
#include "NamedFile.h"
#include "QvError.h"
#include "uCommonFunctions.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

const QColor VersionColor(30, 70, 96);

QString productName()
{
    return QStringLiteral("Orvan图文编辑软件");
}

} // namespace

TFormSpalsh::TFormSpalsh(const QString &appFolder)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSpalsh"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A picture file of another size is stretched to 560 × 280, so the window and the label's
    // place don't depend on it.
    Image1->setScaledContents(true);
    Image1->setPixmap(builtInPicture());
    loadPicture(appFolder);
    Image1->setGeometry(0, 0, DesignWidth, DesignHeight);
    setFixedSize(Image1->size());

    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(19);
    LabelVersion->setFont(font);
    QPalette palette = LabelVersion->palette();
    palette.setColor(QPalette::WindowText, VersionColor);
    LabelVersion->setPalette(palette);
    LabelVersion->setText(QStringLiteral("Ver %1").arg(TSystemConfigHandler::Instance().GetFileVersion()));
    placeVersion();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormSpalsh::loadPicture(const QString &appFolder)
{
    const QString fileName = QDir(appFolder).filePath(QStringLiteral("config/qdhm.qvk"));
    // An unreadable picture is ignored: the built-in one stays. Read through
    // the descriptor that judged it, so that a FIFO never holds up the start.
    std::optional<QByteArray> file;
    try {
        file = NamedFile::ReadIfPresent(fileName, MaxPictureFileSize);
    } catch (const QvError &) {
        return;
    }
    QPixmap picture;
    // An absent file gives an empty optional. The data must be a PNG, whatever the file's suffix
    // says.
    if (file && picture.loadFromData(*file, "PNG"))
        Image1->setPixmap(picture);
}

void TFormSpalsh::placeVersion()
{
    // The label must have its font and text by now, since its size is measured from them. One 80
    // wide and 22 high lands at (396, 234).
    LabelVersion->adjustSize();
    const int top = DesignHeight - LabelVersion->height() - 24;
    LabelVersion->move(VersionRight - LabelVersion->width(), top);
}

QPixmap TFormSpalsh::builtInPicture()
{
    QPixmap picture(DesignWidth, DesignHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, DesignHeight);
    gradient.setColorAt(0, QColor(214, 232, 244));
    gradient.setColorAt(1, QColor(120, 168, 204));
    painter.fillRect(picture.rect(), gradient);
    // A strip of lit and unlit LED dots, the product's subject.
    for (int x = 24; x < DesignWidth - 24; x += 12) {
        // Every third dot is dark. The first x, 24, gives 2 and is lit, 36 gives 3 and is dark, 48
        // and 60 are lit, and 72 is dark again.
        const bool lit = (x / 12) % 3 != 0;
        painter.setBrush(lit ? QColor(255, 40, 30) : QColor(68, 68, 68));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(x, 60), 4, 4);
    }
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 50, 80));
    painter.drawText(QRect(0, 90, DesignWidth, 80), Qt::AlignCenter, productName());
    return picture;
}
