#include "QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Every text built into the program is Chinese.
const QString BuiltInCulture = QStringLiteral("zh-CN");

// Widgets that have no locale of their own take the new default one (and
// hear of it through their change event).
void useLocale(const QLocale &locale)
{
    QLocale::setDefault(locale);
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QEvent changed(QEvent::LocaleChange);
        QCoreApplication::sendEvent(application, &changed);
    }
}

} // namespace

QtTranslations::QtTranslations(const QString &folder) : m_folder(folder)
{
}

QtTranslations::~QtTranslations()
{
    remove();
    useLocale(m_localeBefore);
}

QString QtTranslations::defaultFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::Select(const QString &cultureCode)
{
    remove();
    const QString culture = cultureCode.isEmpty() ? BuiltInCulture : cultureCode;
    useLocale(QLocale(culture));
    auto translator = std::make_unique<QTranslator>();
    // "qt_" is Qt's catalogue of catalogues: the base texts and the modules'.
    if (!translator->load(QLocale(culture), QStringLiteral("qt"), QStringLiteral("_"), m_folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

void QtTranslations::remove()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}
