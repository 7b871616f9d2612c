// Shows the editor's main window with a sample project and saves a picture of
// the screen: the picture in the README. Run it under a virtual X server
// (tools/screenshot.sh does); it works on a copy of the program folder.
#include "RtfWriter.h"
#include "SafeFile.h"
#include "UiServices.h"
#include "main.h"
#include "uFrameMonitor.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {

// The sample sign: full colour, magnified so that the single LEDs show.
constexpr int SignWidth = 320;
constexpr int SignHeight = 96;
constexpr int FullColour = 2;
constexpr int Zoom = 3;
constexpr int GreetingHeight = 56;
constexpr int ClockWidth = 128;
// Windows colour values (0x00BBGGRR) of the clock's lines.
constexpr std::int32_t Yellow = 0x00FFFF;
constexpr std::int32_t Green = 0x00FF00;

// Nobody watches the tool: messages go to the error output and every
// question is answered No (closing asks whether to save the sample).
class UnattendedUiServices : public UiServices
{
public:
    void showMessage(QObject *, Icon, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "qv_screenshot: %s\n", qPrintable(text));
    }
    Answer askYesNo(QObject *, const QString &, const QString &, bool) override { return No; }
    QString getOpenFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList getOpenFileNames(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QColor getColor(QObject *, const QColor &) override { return {}; }
};

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    QDir().mkpath(to);
    for (const QFileInfo &entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

struct ColouredText
{
    const char *text;
    QColor colour;
};

// Runs of coloured text in the Hei face, `pixels` high, as the rich-text
// editor would store them.
QTextDocument *richText(QTextDocument &document, std::initializer_list<ColouredText> runs, int pixels)
{
    QTextCursor cursor(&document);
    for (const ColouredText &run : runs) {
        QTextCharFormat format;
        format.setFontFamilies({QString::fromUtf8("黑体")});
        format.setFontPointSize(pixels * 72.0 / 96.0);
        format.setForeground(run.colour);
        cursor.insertText(QString::fromUtf8(run.text), format);
    }
    return &document;
}

template <class Region>
Region *addRegion(TMainForm &form, int kind, int x, int y, int width, int height)
{
    auto *region = dynamic_cast<Region *>(form.RegionOfNode(form.AddRegion(kind, true)));
    // Size first: a position is kept inside the program with the old size.
    region->BaseInfo().SetWidth(width);
    region->BaseInfo().SetHeight(height);
    region->BaseInfo().SetX(x);
    region->BaseInfo().SetY(y);
    return region;
}

void addGreeting(TMainForm &form)
{
    auto *text = addRegion<TTextRegionInfo>(form, rtText, 0, 0, SignWidth, GreetingHeight);
    TRegionFlashBorder &border = text->FlashBorder();
    border.SetKind(2); // flashing colours
    border.SetColorIndex(9);
    border.SetEnabled(true);
    QTextDocument document;
    text->SetRtfText(RtfWriter::writeText(*richText(
        document, {{"欢迎光临 ", Qt::red}, {"Quorvel", Qt::yellow}}, 32)));
}

void addClock(TMainForm &form)
{
    auto *clock = addRegion<TClockRegionInfo>(form, rtClock, 0, GreetingHeight, ClockWidth,
                                                SignHeight - GreetingHeight);
    TLedFontRecord font = clock->Font();
    font.Name = QString::fromUtf8("黑体");
    font.Size = 9;
    clock->SetFont(font);
    // Date and time, one line each.
    clock->SetShowWeek(0);
    clock->SetDateColor(Yellow);
    clock->SetTimeColor(Green);
}

void addOffer(TMainForm &form, const QString &projectFolder)
{
    auto *picture = addRegion<TPictureRegionInfo>(form, rtPicture, ClockWidth, GreetingHeight,
                                                    SignWidth - ClockWidth, SignHeight - GreetingHeight);
    QTextDocument document;
    richText(document, {{"今日特价 ", Qt::green}, {"8.8折", Qt::red}}, 24);
    const QString fileName = QDir(projectFolder).filePath(QStringLiteral("offer.rtf"));
    SafeFile::write(fileName, RtfWriter::write(document));
    picture->AddItem(TRtfRegion::RichText, fileName, false, true);
}

void buildSampleProject(TMainForm &form, const QString &projectFolder)
{
    TLedFactory *display = form.CurrentLedFactory();
    TMonitorInfo &sign = display->MonitorInfo();
    sign.Width = SignWidth;
    sign.Height = SignHeight;
    sign.SetColorMode(FullColour);
    form.ShowDisplay(display, -1, -1, true);
    form.FrameMonitor()->SetZoom(Zoom);

    form.AddProgram(true);
    addGreeting(form);
    addClock(form);
    addOffer(form, projectFolder);
    form.SelectNode(form.treeProgramList->topLevelItem(0));
    form.AddProgram(true);
    form.AddRegion(rtWatch, true);
    // The greeting selected: its properties fill the bottom panel.
    form.SelectNode(form.treeProgramList->topLevelItem(0)->child(0)->child(0));
    form.ShowStatus(4);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: qv_screenshot PROGRAM_FOLDER OUTPUT.png\n");
        return 2;
    }
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    UiServices::install(std::make_shared<UnattendedUiServices>());
    QTemporaryDir folder;
    if (!copyFolder(arguments.at(1), folder.path())) {
        std::fprintf(stderr, "qv_screenshot: cannot copy %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("quorvel")));

    TMainForm form(folder.path());
    if (form.Terminated())
        return 1;
    form.resize(1280, 800);
    form.show();
    buildSampleProject(form, QDir(folder.path()).filePath(QStringLiteral("Project")));

    int status = 1;
    QTimer::singleShot(1500, &application, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        status = shot.save(arguments.at(2), "PNG") ? 0 : 1;
        application.quit();
    });
    application.exec();
    return status;
}
