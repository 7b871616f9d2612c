#include "UiServices.h"

#include <QDebug>
#include <QMutex>

namespace {

class SilentUiServices : public UiServices
{
public:
    void showMessage(QObject *, Icon, const QString &text, const QString &caption) override
    {
        qWarning().noquote() << caption << ":" << text;
    }
    // No even when the default is Yes, so the inherited askYesNoCancel, which passes true, also
    // gets No.
    Answer askYesNo(QObject *, const QString &, const QString &, bool) override { return No; }
    QString getOpenFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QStringList getOpenFileNames(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QColor getColor(QObject *, const QColor &) override { return {}; }
};

QMutex servicesLock;

std::shared_ptr<UiServices> &current()
{
    static std::shared_ptr<UiServices> services = std::make_shared<SilentUiServices>();
    return services;
}

} // namespace

// Leaves `value` untouched, as a cancelled dialog would.
bool UiServices::getInteger(QObject *, const QString &, const QString &, int &, int, int)
{
    return false;
}

// The lock covers only the lookup: the reference stays valid only while something still owns that
// object, so keep what install() returns while callers may be using it.
UiServices &UiServices::instance()
{
    QMutexLocker locker(&servicesLock);
    return *current();
}

std::shared_ptr<UiServices> UiServices::install(std::shared_ptr<UiServices> services)
{
    QMutexLocker locker(&servicesLock);
    // Null brings the silent services back, so current() is never null and instance() can
    // dereference it.
    if (!services)
        services = std::make_shared<SilentUiServices>();
    std::swap(current(), services);
    return services;
}
