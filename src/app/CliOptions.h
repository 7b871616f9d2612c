#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <stdexcept>

// What a call of quorvel-cli asks for, read from its arguments. Reading
// checks only the words: whether the display, program or region named exists
// is the session's to say.
struct CliOptions
{
    enum class Command { None, List, Export, Send, SetText, Card, Check, Render };
    enum class CardAction { None, Query, On, Off, Brightness, Clock, Timer };

    Command command = Command::None;
    // Help was asked for (`--help`, `help` or no command at all).
    bool help = false;
    // The project file; empty for the one the window opened last.
    QString project;
    bool json = false;
    // The first display named; a send may name several (`displays`) or all.
    QString display;
    QStringList displays;
    bool allDisplays = false;
    QString program;
    QString region;
    QString exportFolder;
    // Exactly one of the three for set-text.
    std::optional<QString> text;
    QString textFile;
    QString rtfFile;
    CardAction cardAction = CardAction::None;
    int brightness = -1;
    // "YYYY-MM-DDTHH:MM:SS"; empty for the computer's time.
    QString time;
    // The times of day of timed switching on and off; invalid until given.
    QTime timerOn;
    QTime timerOff;
};

// Bad words on the command line: the caller prints the text and the usage
// and ends with status 2.
class CliUsageError : public std::runtime_error
{
public:
    explicit CliUsageError(const QString &text, CliOptions::Command command = CliOptions::Command::None)
        : std::runtime_error(text.toStdString()), m_text(text), m_command(command)
    {
    }
    const QString &text() const { return m_text; }
    // The command whose words were wrong; None when the command itself was.
    CliOptions::Command command() const { return m_command; }

private:
    QString m_text;
    CliOptions::Command m_command;
};

namespace CliArguments {
// `arguments` without the program name. Raises CliUsageError.
CliOptions parse(const QStringList &arguments);
// The usage of one command, or of them all for Command::None.
QString usage(CliOptions::Command command);
// The command's name as typed ("set-text").
QString commandName(CliOptions::Command command);
} // namespace CliArguments
