// Shows the editor's main window with a sample project and saves a picture of
// the screen: the picture in the README. Run it under a virtual X server
// (tools/screenshot.sh does); it works on a copy of the program folder.
#include "QtUiServices.h"
#include "main.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uRegionInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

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

void buildSampleProject(TMainForm &form)
{
    form.AddProgram(true);
    form.AddRegion(rtText, true);
    form.AddRegion(rtClock, true);
    form.AddRegion(rtPicture, true);
    TProgramInfo *program = form.Project().at(0)->Programs().at(0);
    const int widths[] = {512, 256, 256};
    int x = 0;
    for (int i = 0; i < program->Regions().count(); ++i) {
        TRegionBaseInfo &base = program->Regions().at(i)->BaseInfo();
        base.SetWidth(widths[i]);
        base.SetX(x);
        x += widths[i];
    }
    form.SelectNode(form.treeProgramList->topLevelItem(0));
    form.AddProgram(true);
    form.AddRegion(rtWatch, true);
    form.SelectNode(form.treeProgramList->topLevelItem(0)->child(0)->child(0));
    form.ShowStatus(4);
    // Saved, so that closing at the end asks nothing.
    form.SaveProject();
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
    QtUiServices::installForApplication();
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
    buildSampleProject(form);

    int status = 1;
    QTimer::singleShot(1500, &application, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        status = shot.save(arguments.at(2), "PNG") ? 0 : 1;
        application.quit();
    });
    application.exec();
    return status;
}
