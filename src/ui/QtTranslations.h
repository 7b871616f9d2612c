#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

// Qt's own texts (the buttons of message boxes, the file dialogs) and the
// dates that widgets show in the language of the editor's texts: Qt's
// translation catalogue of that language is installed on the application and
// its locale is the default locale while the object lives, in place of the
// ones chosen before.
class QtTranslations
{
public:
    // `folder` holds Qt's catalogues ("qt_zh_CN.qm", …).
    explicit QtTranslations(const QString &folder = defaultFolder());
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // `cultureCode` as the language files are named ("zh-CN", "en"); empty
    // for the built-in Chinese texts. Every widget takes the language's
    // locale. False when Qt has no catalogue for it: Qt's English texts are
    // shown then.
    bool Select(const QString &cultureCode);

    static QString defaultFolder();

private:
    void remove();

    QString m_folder;
    QLocale m_localeBefore;
    std::unique_ptr<QTranslator> m_translator;
};
