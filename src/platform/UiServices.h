#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QObject;

// Message boxes, questions, file and colour dialogs, reached through one interface so
// that the layers below the windows can ask the user something and tests can
// script the answers. The window layer installs the real dialogs at start-up;
// until then a silent implementation answers "No"/cancel.
class UiServices
{
public:
    enum class Icon { Warning, Error, Information, Question };
    enum Answer { Cancel = 2, Yes = 6, No = 7 };

    virtual ~UiServices() = default;

    virtual void showMessage(QObject *owner, Icon icon, const QString &text, const QString &caption) = 0;
    virtual Answer askYesNo(QObject *owner, const QString &text, const QString &caption, bool defaultYes) = 0;
    // A question whose Cancel takes back what led to it: Yes (the default),
    // No or Cancel. Where nothing can be taken back, Yes or No as askYesNo
    // answers.
    virtual Answer askYesNoCancel(QObject *owner, const QString &text, const QString &caption)
    {
        return askYesNo(owner, text, caption, true);
    }
    // Empty when the user cancels.
    virtual QString getOpenFileName(QObject *owner, const QString &caption, const QString &directory,
                                    const QString &filter) = 0;
    virtual QStringList getOpenFileNames(QObject *owner, const QString &caption, const QString &directory,
                                         const QString &filter) = 0;
    virtual QString getSaveFileName(QObject *owner, const QString &caption, const QString &directory,
                                    const QString &filter) = 0;
    // The colour the user confirms, starting from `initial`; an invalid
    // colour when the user cancels.
    virtual QColor getColor(QObject *owner, const QColor &initial) = 0;
    // A whole number from minimum to maximum that the user types, starting
    // from `value`; false when the user cancels. Only numbers are taken.
    virtual bool getInteger(QObject *owner, const QString &caption, const QString &prompt, int &value, int minimum,
                            int maximum);
    // A line the user types in an input box that starts with `text`; none
    // when the user cancels. Without a window to ask in, the answer is none.
    virtual std::optional<QString> getText(QObject *owner, const QString &caption, const QString &prompt,
                                           const QString &text)
    {
        return std::nullopt;
    }

    // Opens a file in the program the desktop uses for it; false when none
    // could. Without a desktop nothing opens.
    virtual bool openFile(QObject *owner, const QString &fileName) { return false; }

    static UiServices &instance();
    // Installs `services` and returns the one that was installed before.
    static std::shared_ptr<UiServices> install(std::shared_ptr<UiServices> services);
};
