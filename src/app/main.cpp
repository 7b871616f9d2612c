#include "FormSplash.h"
#include "HeapPolicy.h"
#include "QtUiServices.h"
#include "SingleInstance.h"
#include "main.h"
#include "uGprsHelper.h"

#include <QApplication>

int main(int argc, char **argv)
{
    HeapPolicy::keepFreedMemory();
    // Taken before the application object exists; a second copy ends at
    // once and silently.
    const SingleInstance instance;
    if (!instance.isFirst())
        return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    QtUiServices::installForApplication();
    const QString appFolder = QApplication::applicationDirPath();
    // Without the GPRS client every GPRS exchange finds the server unreachable.
    GprsHelper2::LoadLibrary(appFolder);

    auto splash = std::make_unique<TFormSpalsh>(appFolder);
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    TMainForm window(appFolder);
    splash.reset();
    if (window.Terminated())
        return 0;
    window.showMaximized();
    return application.exec();
}
