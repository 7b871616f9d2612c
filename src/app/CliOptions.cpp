#include "CliOptions.h"

#include <QDateTime>

#include <utility>

namespace {

using Command = CliOptions::Command;
using CardAction = CliOptions::CardAction;

const std::pair<const char *, Command> CommandNames[] = {
    {"list", Command::List}, {"export", Command::Export}, {"send", Command::Send},
    {"set-text", Command::SetText}, {"card", Command::Card}, {"check", Command::Check},
};

const std::pair<const char *, CardAction> CardActionNames[] = {
    {"query", CardAction::Query}, {"on", CardAction::On}, {"off", CardAction::Off},
    {"brightness", CardAction::Brightness}, {"clock", CardAction::Clock}, {"timer", CardAction::Timer},
};

[[noreturn]] void refuse(const QString &text)
{
    throw CliUsageError(text);
}

Command commandNamed(const QString &word)
{
    for (const auto &[name, command] : CommandNames) {
        if (word == QLatin1String(name))
            return command;
    }
    refuse(QStringLiteral("unknown command \"%1\"").arg(word));
}

// The options each command takes.
QStringList optionsOf(Command command)
{
    switch (command) {
    case Command::List:
        return {QStringLiteral("--json")};
    case Command::Export:
        return {QStringLiteral("--display"), QStringLiteral("--to"), QStringLiteral("--json")};
    case Command::Send:
        return {QStringLiteral("--display"), QStringLiteral("--all"), QStringLiteral("--json")};
    case Command::Check:
        return {QStringLiteral("--display"), QStringLiteral("--json")};
    case Command::SetText:
        return {QStringLiteral("--display"), QStringLiteral("--program"), QStringLiteral("--region"),
                QStringLiteral("--text"), QStringLiteral("--text-file"), QStringLiteral("--rtf")};
    case Command::Card:
        return {QStringLiteral("--display"), QStringLiteral("--time"), QStringLiteral("--json")};
    case Command::None:
        break;
    }
    return {};
}

class Reader
{
public:
    Reader(const QStringList &arguments, CliOptions &options) : m_arguments(arguments), m_options(options) {}

    void readCommandArguments();

private:
    void readOption(const QString &name, const QString &value);
    void readPositional(const QString &word);
    void checkComplete() const;
    void checkBrightness(const QString &word);
    void checkTimerTime(const QString &word);
    bool readCardAction(const QString &word);
    void readProject(const QString &word);
    void readDisplay(const QString &value);

    const QStringList &m_arguments;
    CliOptions &m_options;
    QStringList m_positional;
};

void Reader::readCommandArguments()
{
    const QStringList known = optionsOf(m_options.command);
    for (int i = 1; i < m_arguments.size(); ++i) {
        const QString &word = m_arguments.at(i);
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            m_options.help = true;
            return;
        }
        if (!word.startsWith(QLatin1String("--")) || word == QLatin1String("--")) {
            readPositional(word);
            continue;
        }
        QString name = word;
        QString value;
        bool inlineValue = false;
        if (const qsizetype equals = word.indexOf(QLatin1Char('=')); equals > 0) {
            name = word.left(equals);
            value = word.mid(equals + 1);
            inlineValue = true;
        }
        if (!known.contains(name))
            refuse(QStringLiteral("%1 takes no option %2").arg(CliArguments::commandName(m_options.command), name));
        if (name == QLatin1String("--json") || name == QLatin1String("--all")) {
            if (inlineValue)
                refuse(QStringLiteral("%1 takes no value").arg(name));
            (name == QLatin1String("--json") ? m_options.json : m_options.allDisplays) = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= m_arguments.size())
                refuse(QStringLiteral("%1 needs a value").arg(name));
            value = m_arguments.at(++i);
        }
        readOption(name, value);
    }
    checkComplete();
}

void Reader::readOption(const QString &name, const QString &value)
{
    auto once = [&](QString &target) {
        if (!target.isEmpty())
            refuse(QStringLiteral("%1 is given twice").arg(name));
        if (value.isEmpty())
            refuse(QStringLiteral("%1 needs a value").arg(name));
        target = value;
    };
    if (name == QLatin1String("--display"))
        readDisplay(value);
    else if (name == QLatin1String("--program"))
        once(m_options.program);
    else if (name == QLatin1String("--region"))
        once(m_options.region);
    else if (name == QLatin1String("--to"))
        once(m_options.exportFolder);
    else if (name == QLatin1String("--text-file"))
        once(m_options.textFile);
    else if (name == QLatin1String("--rtf"))
        once(m_options.rtfFile);
    else if (name == QLatin1String("--time"))
        once(m_options.time);
    else if (name == QLatin1String("--text")) {
        if (m_options.text)
            refuse(QStringLiteral("--text is given twice"));
        m_options.text = value;
    }
}

// Only a send goes to several displays; one named twice would be sent twice.
void Reader::readDisplay(const QString &value)
{
    if (value.isEmpty())
        refuse(QStringLiteral("--display needs a value"));
    if (m_options.displays.contains(value))
        refuse(QStringLiteral("--display %1 is given twice").arg(value));
    if (!m_options.displays.isEmpty() && m_options.command != Command::Send)
        refuse(QStringLiteral("--display is given twice"));
    m_options.displays.append(value);
    m_options.display = m_options.displays.first();
}

void Reader::readProject(const QString &word)
{
    if (!m_options.project.isEmpty())
        refuse(QStringLiteral("only one project can be named (\"%1\" and \"%2\")").arg(m_options.project, word));
    m_options.project = word;
}

// A card's words: its action with the action's values, and the project. A
// word that is no action and no value is the project ("./on" names a
// project file called "on").
void Reader::readPositional(const QString &word)
{
    if (m_options.command != Command::Card) {
        readProject(word);
        return;
    }
    if (m_options.cardAction == CardAction::Brightness && m_options.brightness < 0) {
        checkBrightness(word);
        return;
    }
    if (m_options.cardAction == CardAction::Timer && !m_options.timerOff.isValid()) {
        checkTimerTime(word);
        return;
    }
    if (readCardAction(word))
        return;
    readProject(word);
}

bool Reader::readCardAction(const QString &word)
{
    for (const auto &[name, action] : CardActionNames) {
        if (word != QLatin1String(name))
            continue;
        if (m_options.cardAction != CardAction::None)
            refuse(QStringLiteral("card takes one action; \"%1\" is one too many").arg(word));
        m_options.cardAction = action;
        return true;
    }
    return false;
}

void Reader::checkTimerTime(const QString &word)
{
    QTime time = QTime::fromString(word, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(word, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        refuse(QStringLiteral("timer takes the times of day to switch on and off as HH:MM, not \"%1\"").arg(word));
    (m_options.timerOn.isValid() ? m_options.timerOff : m_options.timerOn) = time;
}

void Reader::checkBrightness(const QString &word)
{
    bool number = false;
    const int level = word.toInt(&number);
    if (!number || level < 0 || level > 15)
        refuse(QStringLiteral("brightness takes a level from 0 to 15, not \"%1\"").arg(word));
    m_options.brightness = level;
}

void Reader::checkComplete() const
{
    const Command command = m_options.command;
    if (m_options.allDisplays && !m_options.displays.isEmpty())
        refuse(QStringLiteral("send takes --all or --display, not both"));
    if (command != Command::List && m_options.display.isEmpty() && !m_options.allDisplays)
        refuse(QStringLiteral("%1 needs --display").arg(CliArguments::commandName(command)));
    if (command == Command::Export && m_options.exportFolder.isEmpty())
        refuse(QStringLiteral("export needs --to FOLDER"));
    if (command == Command::SetText) {
        if (m_options.program.isEmpty() || m_options.region.isEmpty())
            refuse(QStringLiteral("set-text needs --program and --region"));
        const int sources = int(m_options.text.has_value()) + int(!m_options.textFile.isEmpty())
                            + int(!m_options.rtfFile.isEmpty());
        if (sources != 1)
            refuse(QStringLiteral("set-text needs exactly one of --text, --text-file and --rtf"));
    }
    if (command == Command::Card) {
        if (m_options.cardAction == CardAction::None)
            refuse(QStringLiteral("card needs an action: query, on, off, brightness N, clock or timer ON OFF"));
        if (m_options.cardAction == CardAction::Brightness && m_options.brightness < 0)
            refuse(QStringLiteral("brightness needs a level from 0 to 15"));
        if (m_options.cardAction == CardAction::Timer && !m_options.timerOff.isValid())
            refuse(QStringLiteral("timer needs the times of day to switch on and off (HH:MM HH:MM)"));
        if (!m_options.time.isEmpty() && m_options.cardAction != CardAction::Clock)
            refuse(QStringLiteral("--time goes with the clock action"));
        if (!m_options.time.isEmpty()
            && !QDateTime::fromString(m_options.time, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid())
            refuse(QStringLiteral("--time takes YYYY-MM-DDTHH:MM:SS, not \"%1\"").arg(m_options.time));
    }
}

} // namespace

namespace CliArguments {

CliOptions parse(const QStringList &arguments)
{
    CliOptions options;
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")
        || arguments.first() == QLatin1String("help")) {
        options.help = true;
        if (arguments.size() > 1 && arguments.first() == QLatin1String("help"))
            options.command = commandNamed(arguments.at(1));
        return options;
    }
    options.command = commandNamed(arguments.first());
    try {
        Reader(arguments, options).readCommandArguments();
    } catch (const CliUsageError &error) {
        throw CliUsageError(error.text(), options.command);
    }
    return options;
}

QString commandName(CliOptions::Command command)
{
    for (const auto &[name, known] : CommandNames) {
        if (known == command)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("quorvel-cli");
}

QString usage(CliOptions::Command command)
{
    const QString list = QStringLiteral(
        "quorvel-cli list [PROJECT] [--json]\n"
        "  Prints the displays of the project (card model, size, colours, connection),\n"
        "  their programs and regions (kind, name, rectangle); --json prints them as JSON.\n");
    const QString exportUsage = QStringLiteral(
        "quorvel-cli export [PROJECT] --display D --to FOLDER [--json]\n"
        "  Writes the display's USB file set into FOLDER, all or nothing, after the\n"
        "  checks the window makes before an export.\n");
    const QString send = QStringLiteral(
        "quorvel-cli send [PROJECT] (--display D)... | --all [--json]\n"
        "  Sends the display's programs to its card over the stored connection;\n"
        "  each step is told on standard error. Several displays (or --all) go to\n"
        "  their cards at once, one display at a time to each card; each result is\n"
        "  told as it ends, and the status is 0 only when every display was sent.\n");
    const QString check = QStringLiteral(
        "quorvel-cli check [PROJECT] --display D [--json]\n"
        "  Makes every check a send or an export makes, and sends and changes nothing:\n"
        "  status 0 when the display may go, 1 when it would be refused or asked about.\n");
    const QString setText = QStringLiteral(
        "quorvel-cli set-text [PROJECT] --display D --program P --region R\n"
        "                     (--text TEXT | --text-file FILE | --rtf FILE)\n"
        "  Replaces the text of a text or flash-text region and saves the project.\n"
        "  Plain text takes the format of the region's first character; --rtf\n"
        "  replaces the whole document (text regions only). A text file is UTF-8.\n"
        "  A text region shows one line: its line breaks show as spaces, a table is\n"
        "  refused (a picture-and-text region shows tables), and so is an empty text.\n");
    const QString card = QStringLiteral(
        "quorvel-cli card [PROJECT] --display D (query | on | off | brightness N\n"
        "                 | clock [--time YYYY-MM-DDTHH:MM:SS] | timer ON OFF) [--json]\n"
        "  Sends one command to the display's card: query its model, switch the\n"
        "  screen on or off, set the brightness (0 to 15), set its clock (the\n"
        "  computer's time unless --time is given; the card holds 2000 to 2099) or\n"
        "  switch the screen on and off every day at the times ON and OFF (HH:MM).\n"
        "  The project keeps the brightness, clock and timer as the window keeps\n"
        "  them: sent, or pending for the next USB export when the card did not\n"
        "  take them; switching the screen on or off by hand ends the timer.\n");
    const QString common = QStringLiteral(
        "\nPROJECT is a project file (.qvp); without it, the project the window opened\n"
        "last. D, P and R are a name or a 1-based number. Exit status: 0 success, 1 the\n"
        "operation failed (or its output could not be written), 2 bad usage or bad\n"
        "input (a file that is missing, unreadable or not what it should be).\n"
        "With --json, send, card, export and check print one JSON object per display\n"
        "on standard output (an array for several): \"display\", \"number\", \"ok\",\n"
        "\"error\" (a code, null when ok), \"message\", \"tries\" and \"seconds\".\n");
    switch (command) {
    case Command::List:
        return list + common;
    case Command::Export:
        return exportUsage + common;
    case Command::Send:
        return send + common;
    case Command::SetText:
        return setText + common;
    case Command::Card:
        return card + common;
    case Command::Check:
        return check + common;
    case Command::None:
        break;
    }
    return QStringLiteral("Usage:\n") + list + check + exportUsage + send + setText + card + common
           + QStringLiteral("\n'quorvel-cli COMMAND --help' tells more of one command.\n");
}

} // namespace CliArguments
