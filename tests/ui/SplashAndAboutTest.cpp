/*
 * Builds the splash and about windows under a chosen application version and checks their version
 * labels, then checks which picture the splash shows. The picture comes from config/qdhm.qvk in
 * the program folder when that file can be read, and otherwise from the built-in one. Version and
 * file must be in place before a window is built, since the tests read the window right after
 * construction.
 */
#include "FormSplash.h"
#include "HostileFiles.h"
#include "MainFormTestSupport.h"
#include "uCommonFunctions.h"
#include "uDialogAbout.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

namespace {

// The version the application reports, restored afterwards.
class VersionScope
{
public:
    // The old version is saved in the initializer list, before the body overwrites it. The version
    // is global to the process, so without the restore it would leak into later tests.
    explicit VersionScope(const QString &version) : m_saved(QCoreApplication::applicationVersion())
    {
        QCoreApplication::setApplicationVersion(version);
    }
    ~VersionScope() { QCoreApplication::setApplicationVersion(m_saved); }

private:
    QString m_saved;
};

// PNG is lossless, so a pixel read back from the splash can be compared with the fill colour
// exactly.
QByteArray pngOf(const QSize &size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(MainFormTest, WithoutAVersionTheSplashAndAboutShowTheirBareTexts)
{
    const VersionScope version{QString()};
    TFormSpalsh splash(appFolder());
    TDlgAbout about;
    EXPECT_EQ(splash.LabelVersion->text(), QStringLiteral("Ver "));
    EXPECT_EQ(about.LabelAppVersion->text(), QStringLiteral("版本："));
}

TEST_F(MainFormTest, TheVersionIsRightAlignedAtItsMark)
{
    const VersionScope version{QStringLiteral("1.2.3")};
    TFormSpalsh splash(appFolder());
    TDlgAbout about;
    EXPECT_EQ(splash.LabelVersion->text(), QStringLiteral("Ver 1.2.3"));
    // QRect::right() is left + width - 1, so 1 is added to get the true edge: a label at 100 with
    // width 50 has right() 149 and ends at 150.
    EXPECT_EQ(splash.LabelVersion->geometry().right() + 1, TFormSpalsh::VersionRight);
    EXPECT_EQ(about.LabelAppVersion->text(), QStringLiteral("版本：1.2.3"));
}

TEST_F(MainFormTest, ASplashPictureFileReplacesTheBuiltInOneUnlessItIsUnreadable)
{
    // The content is PNG despite the file's extension. The size 560 × 280 is checked below as the
    // window's size, which has to follow the picture.
    writeFile(QStringLiteral("config/qdhm.qvk"), pngOf({560, 280}, Qt::green));
    {
        TFormSpalsh splash(appFolder());
        EXPECT_EQ(splash.Image1->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
        EXPECT_EQ(splash.size(), QSize(560, 280));
    }
    writeFile(QStringLiteral("config/qdhm.qvk"), "not a picture");
    TFormSpalsh splash(appFolder());
    // Compared as images because QPixmap has no equality operator.
    EXPECT_EQ(splash.Image1->pixmap().toImage(), TFormSpalsh::builtInPicture().toImage());
}

namespace {

class HostileSplashPicture : public MainFormTest, public testing::WithParamInterface<TestSupport::HostileFile>
{
};

} // namespace

// The start never waits for, or reads without end, what the program folder
// holds in the picture's place: the built-in picture stays.
TEST_P(HostileSplashPicture, LeavesTheBuiltInOne)
{
    const QString picture = QDir(appFolder()).filePath(QStringLiteral("config/qdhm.qvk"));
    // The folder has to exist first, because the hostile entry is created at the picture's own
    // path.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).path()));
    ASSERT_TRUE(GetParam().make(picture));
    // Opening a FIFO for reading blocks until a writer appears, so the watchdog has to be set up
    // before the window's constructor looks at the picture.
    const TestSupport::FifoWatchdog watchdog(picture, "the splash window");
    TFormSpalsh splash(appFolder());
    EXPECT_EQ(splash.Image1->pixmap().toImage(), TFormSpalsh::builtInPicture().toImage());
}

// The table is built from the picture size limit itself, so its entries follow when that limit
// changes.
INSTANTIATE_TEST_SUITE_P(Table, HostileSplashPicture, testing::ValuesIn(TestSupport::hostileFiles(MaxPictureFileSize)),
                         [](const auto &info) { return std::string(info.param.name); });
