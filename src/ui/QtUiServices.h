#pragma once

#include "UiServices.h"

// The real message boxes, file and colour dialogs, installed by the program at start.
// Each box is modal over the window that raises it (the owner, when it is a
// widget) and titled with the caption given. The filters of the file dialogs
// come in the form the language files write them, "text|pattern", and are
// turned into Qt's form here, for every dialog.
class QtUiServices : public UiServices
{
public:
    // "Projects(*.qvp)|*.qvp|Pictures|*.bmp;*.jpg" → "Projects (*.qvp);;Pictures (*.bmp *.jpg)".
    // A text's own "(…)" is replaced by its pattern; a text without a
    // pattern keeps the one it names in parentheses.
    static QString QtFileFilter(const QString &windowsFilter);

    void showMessage(QObject *owner, Icon icon, const QString &text, const QString &caption) override;
    Answer askYesNo(QObject *owner, const QString &text, const QString &caption, bool defaultYes) override;
    // The title-bar close and Escape answer Cancel.
    Answer askYesNoCancel(QObject *owner, const QString &text, const QString &caption) override;
    QString getOpenFileName(QObject *owner, const QString &caption, const QString &directory,
                            const QString &filter) override;
    QStringList getOpenFileNames(QObject *owner, const QString &caption, const QString &directory,
                                 const QString &filter) override;
    QString getSaveFileName(QObject *owner, const QString &caption, const QString &directory,
                            const QString &filter) override;
    QColor getColor(QObject *owner, const QColor &initial) override;
    bool getInteger(QObject *owner, const QString &caption, const QString &prompt, int &value, int minimum,
                    int maximum) override;
    std::optional<QString> getText(QObject *owner, const QString &caption, const QString &prompt,
                                   const QString &text) override;
    bool openFile(QObject *owner, const QString &fileName) override;

    // Installs a QtUiServices as the process-wide services.
    static void installForApplication();
};
