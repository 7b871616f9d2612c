#pragma once

#include "ModalDialogWatch.h"
#include "TestCardModels.h"
#include "UiServices.h"
#include "uSerialPortProcessor.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class TMainForm;
class TTextRegionInfo;

// Message boxes and dialogs answered from a script, recorded for the test.
class ScriptedUiServices : public UiServices
{
public:
    struct Message
    {
        Icon icon;
        QString text;
    };

    void showMessage(QObject *, Icon icon, const QString &text, const QString &) override
    {
        messages.append({icon, text});
        if (whileMessageShown)
            whileMessageShown();
    }
    Answer askYesNo(QObject *, const QString &text, const QString &, bool) override
    {
        questions.append(text);
        return answers.isEmpty() ? No : answers.takeFirst();
    }
    Answer askYesNoCancel(QObject *owner, const QString &text, const QString &caption) override
    {
        cancellableQuestions.append(text);
        return askYesNo(owner, text, caption, true);
    }
    QString getOpenFileName(QObject *, const QString &, const QString &, const QString &filter) override
    {
        openFilters.append(filter);
        return openFileName;
    }
    QStringList getOpenFileNames(QObject *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QObject *, const QString &, const QString &, const QString &) override
    {
        return saveFileName;
    }
    QColor getColor(QObject *, const QColor &initial) override
    {
        colorRequests.append(initial);
        return chosenColor;
    }
    bool getInteger(QObject *, const QString &, const QString &prompt, int &value, int minimum, int maximum) override
    {
        integerPrompts.append(prompt);
        if (integers.isEmpty())
            return false;
        value = std::clamp(integers.takeFirst(), minimum, maximum);
        return true;
    }
    bool openFile(QObject *, const QString &fileName) override
    {
        openedFiles.append(fileName);
        return canOpenFiles;
    }
    std::optional<QString> getText(QObject *, const QString &, const QString &prompt, const QString &) override
    {
        prompts.append(prompt);
        return texts.isEmpty() ? std::nullopt : texts.takeFirst();
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message &message : messages)
            texts.append(message.text);
        return texts;
    }

    QList<Message> messages;
    // Runs while each message is up, where a real box runs its event loop.
    std::function<void()> whileMessageShown;
    QStringList questions;
    // Those of the questions that offered Cancel as well.
    QStringList cancellableQuestions;
    // Answers to the questions in order; No once they run out.
    QList<Answer> answers;
    QString openFileName;
    // The filters the open dialogs offered, in order.
    QStringList openFilters;
    QString saveFileName;
    QStringList prompts;
    // Answers to the input boxes in order; cancel once they run out.
    QList<std::optional<QString>> texts;
    // The colour dialogs' starting colours, and what each answers (invalid: cancel).
    QList<QColor> colorRequests;
    QColor chosenColor;
    // The number queries' prompts, and the numbers typed in order (the
    // dialog keeps them within its limits); cancel once they run out.
    QStringList integerPrompts;
    QList<int> integers;
    // The files opened in their desktop programs, and whether one opens.
    QStringList openedFiles;
    bool canOpenFiles = true;
};

// Installs scripted dialogs for the object's lifetime.
class ScopedUiServices
{
public:
    ScopedUiServices() : m_services(std::make_shared<ScriptedUiServices>()), m_previous(UiServices::install(m_services)) {}
    ~ScopedUiServices() { UiServices::install(m_previous); }
    ScopedUiServices(const ScopedUiServices &) = delete;
    ScopedUiServices &operator=(const ScopedUiServices &) = delete;

    ScriptedUiServices *operator->() { return m_services.get(); }

private:
    std::shared_ptr<ScriptedUiServices> m_services;
    std::shared_ptr<UiServices> m_previous;
};

// The title, labels and buttons of a window that still show Chinese, each as
// "name: text"; none once a language file has translated everything.
QStringList chineseCaptions(const QWidget &window);

// A new text region showing `text` in the selected program of `form`; null
// when none could be added.
TTextRegionInfo *addTextRegionShowing(TMainForm &form, const QString &text);
// Sends the current display of `form`: whether the send window closed
// itself, as it does after a success.
bool sendAndWaitForTheWindowToClose(TMainForm &form);

// The serial ports the program finds while it lives.
class ScopedSerialPorts
{
public:
    explicit ScopedSerialPorts(const QStringList &names)
        : m_previous(SetSerialPortLister([names] { return std::optional<QStringList>(names); }))
    {
    }
    ~ScopedSerialPorts() { SetSerialPortLister(m_previous); }
    ScopedSerialPorts(const ScopedSerialPorts &) = delete;
    ScopedSerialPorts &operator=(const ScopedSerialPorts &) = delete;

private:
    SerialPortLister m_previous;
};

// A program folder of its own (no language files, so every text is the
// Chinese default) with a card-model table, scripted dialogs, and a machine
// without serial ports unless a test lists some.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString appFolder() const { return m_folder.path(); }
    QString projectFolder() const;
    QString defaultProject() const;
    void writeCardModels(const QList<CardModelEntry> &models);
    void writeFile(const QString &relativePath, const QByteArray &content);
    QByteArray readFile(const QString &path) const;
    // The language files of the build into the folder's Languages/.
    void copyShippedLanguages();
    // A window on the folder; the first showing runs unless told otherwise.
    std::unique_ptr<TMainForm> makeForm(bool firstShow = true);
    // A project file holding `displays` displays, made by a window of its own.
    QByteArray makeProjectFile(int displays, int programsPerDisplay);

    QTemporaryDir m_folder;
    std::shared_ptr<ScriptedUiServices> m_ui;
    std::shared_ptr<UiServices> m_previousUi;
    std::optional<ScopedSerialPorts> m_noSerialPorts;
};

// The window on its default project, whose current display has one program;
// the window goes before the dialogs are put back.
class MainFormWithProgramTest : public MainFormTest
{
protected:
    ~MainFormWithProgramTest() override;
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TMainForm> form;
};

// Every node's data finds the object whose node it is, and every object of
// the project has its node: a failure names the first mismatch.
::testing::AssertionResult TreeMatchesProject(const TMainForm &form);
