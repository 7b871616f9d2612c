/*
 * Turns the words of the command line into a checked CliOptions, and builds the usage texts. parse
 * takes the command from the first word and hands the rest to a Reader, which walks it from left
 * to right and ends with the checks that need the whole line. A word that does not fit stops the
 * walk with a CliUsageError, which parse throws again with the command attached. usage joins fixed
 * syntax lines with descriptions obtained through MessageText and wrapped to a fixed number of
 * columns.
 */
#include "CliOptions.h"

#include "MessageText.h"

#include <QDateTime>

#include <utility>

namespace {

using Command = CliOptions::Command;
using CardAction = CliOptions::CardAction;

// Read in both directions: commandNamed searches by word, commandName by command. None has no
// entry, so commandName falls back to the program's name for it. A new command also needs its
// cases in optionsOf and usage.
const std::pair<const char *, Command> CommandNames[] = {
    {"list", Command::List}, {"export", Command::Export}, {"send", Command::Send},
    {"set-text", Command::SetText}, {"card", Command::Card}, {"check", Command::Check},
    {"render", Command::Render},
};

const std::pair<const char *, CardAction> CardActionNames[] = {
    {"query", CardAction::Query}, {"on", CardAction::On}, {"off", CardAction::Off},
    {"brightness", CardAction::Brightness}, {"clock", CardAction::Clock}, {"timer", CardAction::Timer},
};

// Being noreturn, it can end a function that must return a value, as in commandNamed.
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
    // readCommandArguments refuses an option that is not in its command's list before readOption
    // sees it. An option added to readOption therefore has no effect until it is listed here as
    // well.
    switch (command) {
    case Command::List:
        return {QStringLiteral("--json")};
    case Command::Export:
        return {QStringLiteral("--display"), QStringLiteral("--to"), QStringLiteral("--json")};
    case Command::Render:
        return {QStringLiteral("--display"), QStringLiteral("--to")};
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

// Fills the caller's CliOptions from the arguments. It holds references to both, so they must
// outlive it, and options.command must be set beforehand because it decides which options and
// words are accepted. When a word is refused, the options are left partly filled.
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
    // Word 0 is the command, which parse has already read.
    for (int i = 1; i < m_arguments.size(); ++i) {
        const QString &word = m_arguments.at(i);
        // Help ends the walk before checkComplete, so "send --help" works without a display. A
        // wrong word standing before it is still refused, and after an option that waits for its
        // value "--help" is taken as that value.
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            m_options.help = true;
            return;
        }
        // A word with a single dash is positional, so in "card brightness -5" the -5 reaches
        // checkBrightness and is refused there with the message about the range.
        if (!word.startsWith(QLatin1String("--")) || word == QLatin1String("--")) {
            readPositional(word);
            continue;
        }
        QString name = word;
        QString value;
        bool inlineValue = false;
        // Only the first equals sign splits the word: "--to=a=b" gives the name "--to" and the
        // value "a=b".
        if (const qsizetype equals = word.indexOf(QLatin1Char('=')); equals > 0) {
            name = word.left(equals);
            value = word.mid(equals + 1);
            inlineValue = true;
        }
        // Tested after the split, so that "--to=x" is looked up as "--to".
        if (!known.contains(name))
            refuse(QStringLiteral("%1 takes no option %2").arg(CliArguments::commandName(m_options.command), name));
        if (name == QLatin1String("--json") || name == QLatin1String("--all")) {
            // The flag, not the value, is tested, so "--json=" with nothing after the sign is
            // refused too.
            if (inlineValue)
                refuse(QStringLiteral("%1 takes no value").arg(name));
            (name == QLatin1String("--json") ? m_options.json : m_options.allDisplays) = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= m_arguments.size())
                refuse(QStringLiteral("%1 needs a value").arg(name));
            // The next word is taken whatever it looks like, so a text may begin with dashes.
            // Advancing i keeps the loop from reading the value again as a word of its own.
            value = m_arguments.at(++i);
        }
        readOption(name, value);
    }
    checkComplete();
}

void Reader::readOption(const QString &name, const QString &value)
{
    // A filled target is the mark that the option was given before. That is why an empty value is
    // refused: it could not be told from an option that was never given.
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
        // The text is an optional, so an empty one still counts as given, both here and where
        // checkComplete counts the sources.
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
    // The words are compared as typed, before anything is looked up in a project.
    if (m_options.displays.contains(value))
        refuse(QStringLiteral("--display %1 is given twice").arg(value));
    if (!m_options.displays.isEmpty() && m_options.command != Command::Send)
        refuse(QStringLiteral("--display is given twice"));
    m_options.displays.append(value);
    // Keeps the first display named; checkComplete tests it to learn whether there was one.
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
    // An action still waiting for its value takes the next word before that word can be an action
    // or a project. A level below 0 means none was read yet. In "card brightness 7 a.qvp" the 7
    // becomes the level and a.qvp falls through to readProject, whereas "card brightness a.qvp 7"
    // is refused at a.qvp.
    if (m_options.cardAction == CardAction::Brightness && m_options.brightness < 0) {
        checkBrightness(word);
        return;
    }
    // timerOff is filled second, so once it is valid both times are there. In "card timer 7:30
    // 22:00 a.qvp" the first two words are times and the third is the project.
    if (m_options.cardAction == CardAction::Timer && !m_options.timerOff.isValid()) {
        checkTimerTime(word);
        return;
    }
    if (readCardAction(word))
        return;
    readProject(word);
}

// Returns false for a word that is no action, which leaves it to the caller to take as the
// project. A second action is refused, even when it repeats the first.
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
    // The hour may be a single digit, as in 7:30. The form with seconds is tried only when the
    // short one does not match.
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
    // toInt clears the flag for words that are no number and for numbers too large for an int, so
    // the flag has to be tested before the level means anything. Storing a level of 0 or more is
    // also what ends the wait in readPositional.
    const int level = word.toInt(&number);
    if (!number || level < 0 || level > 15)
        refuse(QStringLiteral("brightness takes a level from 0 to 15, not \"%1\"").arg(word));
    m_options.brightness = level;
}

// Runs once the walk is over, because options and words may come in any order and a missing one
// shows only at the end.
void Reader::checkComplete() const
{
    const Command command = m_options.command;
    if (m_options.allDisplays && !m_options.displays.isEmpty())
        refuse(QStringLiteral("send takes --all or --display, not both"));
    // list works on the whole project and needs no display. For send, --all stands in for one;
    // optionsOf gives --all to no other command.
    if (command != Command::List && m_options.display.isEmpty() && !m_options.allDisplays)
        refuse(QStringLiteral("%1 needs --display").arg(CliArguments::commandName(command)));
    if ((command == Command::Export || command == Command::Render) && m_options.exportFolder.isEmpty())
        refuse(QStringLiteral("%1 needs --to FOLDER").arg(CliArguments::commandName(command)));
    if (command == Command::SetText) {
        if (m_options.program.isEmpty() || m_options.region.isEmpty())
            refuse(QStringLiteral("set-text needs --program and --region"));
        // Counts the sources given: "--text A --rtf F" makes 2 and none makes 0, and both are
        // refused. The text is counted by presence and the files by a name that is not empty,
        // matching how readOption stores them.
        const int sources = int(m_options.text.has_value()) + int(!m_options.textFile.isEmpty())
                            + int(!m_options.rtfFile.isEmpty());
        if (sources != 1)
            refuse(QStringLiteral("set-text needs exactly one of --text, --text-file and --rtf"));
    }
    if (command == Command::Card) {
        if (m_options.cardAction == CardAction::None)
            refuse(QStringLiteral("card needs an action: query, on, off, brightness N, clock or timer ON OFF"));
        // Reached when the words ran out while the action still waited, as in "card brightness"
        // or, in the next check, "card timer 7:30".
        if (m_options.cardAction == CardAction::Brightness && m_options.brightness < 0)
            refuse(QStringLiteral("brightness needs a level from 0 to 15"));
        if (m_options.cardAction == CardAction::Timer && !m_options.timerOff.isValid())
            refuse(QStringLiteral("timer needs the times of day to switch on and off (HH:MM HH:MM)"));
        if (!m_options.time.isEmpty() && m_options.cardAction != CardAction::Clock)
            refuse(QStringLiteral("--time goes with the clock action"));
        // The parsed value serves only as a check, and options.time keeps the text as typed. The
        // check also catches dates that do not exist, such as February 30.
        if (!m_options.time.isEmpty()
            && !QDateTime::fromString(m_options.time, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid())
            refuse(QStringLiteral("--time takes YYYY-MM-DDTHH:MM:SS, not \"%1\"").arg(m_options.time));
    }
}


// What each command does, below its words; the words themselves are the
// same in every language.
const char *const UsageList =
    "列出工程的显示屏（控制卡型号、尺寸、颜色、连接方式）及其节目和区域（类型、名称、位置和大小）；--json 以JSON格式输出。";
// These texts are handed to MessageText together with a key. The option names and limits in them
// are plain words, so a change to what Reader accepts has to be carried over by hand.
const char *const UsageCheck =
    "进行发送或导出前的全部检查（空区域、缺少的文件、区域重叠、屏幕尺寸和区域类型、过长的文档），不发送也不修改任何内容："
    "显示屏可以发送时状态为0，发送会被拒绝或需要询问时为1。";
const char *const UsageExport =
    "进行窗口导出前所做的检查，然后把显示屏的U盘文件写入文件夹FOLDER：要么全部写入，要么什么都不写。";
const char *const UsageRender =
    "把显示屏的控制卡将要显示的内容作为PNG图片写入文件夹FOLDER，图片从导出所生成的文件读回（每个LED一个像素，不亮的LED为黑色）："
    "每个区域的每一页为 p{P}_r{R}_page{N}.png，整个屏幕为 p{P}.png；时钟、表盘和计时按调用时刻显示。";
const char *const UsageSend =
    "通过保存的连接把显示屏的节目发送到控制卡，每一步都写在标准错误输出上。多个显示屏（或 --all）同时发送到各自的控制卡，"
    "同一控制卡上的显示屏依次发送；每个显示屏结束时报告其结果，只有全部发送成功时状态才为0。";
const char *const UsageSetText =
    "替换字幕或炫动字区域的文字并保存工程。纯文本沿用区域第一个字符的格式；--rtf 替换整个文档（仅字幕区域）。"
    "文本文件为UTF-8编码。字幕区域只显示一行：换行显示为空格，表格会被拒绝（图文区域可以显示表格），空的文字也会被拒绝。";
// The range of 0 to 15 is enforced in checkBrightness and the form of the times in checkTimerTime.
const char *const UsageCard =
    "向显示屏的控制卡发送一条命令：查询型号，开屏或关屏，设置亮度（0到15），设置时钟（不给 --time 时用电脑的时间；"
    "控制卡只能保存2000年到2099年），或每天在ON和OFF时刻（HH:MM）定时开关屏。工程像窗口一样保存亮度、时钟和定时："
    "已发送，或控制卡没有接受时留待下次导入U盘；手动开关屏会结束定时开关。查询还会报告控制卡告知的屏幕状态、亮度和时钟。";
// The quoted keys are the ones CliJson::object writes; renaming one there makes this text wrong.
const char *const UsageCommon =
    "PROJECT 是工程文件（.qvp）；不给时使用窗口最后打开的工程。D、P 和 R 是名称或从1开始的编号。退出状态：0 成功，"
    "1 操作失败（或无法写出输出），2 用法错误或输入错误（文件不存在、无法读取或内容不对）。使用 --json 时，send、card、"
    "export 和 check 在标准输出上为每个显示屏输出一个JSON对象（多个时为数组）：\"display\"、\"number\"、\"ok\"、"
    "\"error\"（代码，成功时为null）、\"message\"、\"tries\" 和 \"seconds\"。";

// Counted in columns with the indent included: after an indent of 2, a line holds 38 wide
// characters, 2 + 38 * 2 = 78.
constexpr int UsageColumns = 78;

// Chinese and Japanese characters take two columns of a terminal, and a
// line may break between any two of them.
bool isWide(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// `text` in lines of at most UsageColumns columns, each after `indent` blanks.
QString wrapped(const QString &text, int indent)
{
    // Works in two passes. The first cuts the text into parts that must not be broken: a run of
    // narrow characters, a single blank, or a wide character with the stops that follow it. The
    // second fills lines with these parts.
    QStringList words;
    QString word;
    // exchange hands the word over and leaves it empty for the next one. The test for an empty
    // word keeps two blanks in a row from adding an empty part.
    const auto endWord = [&] {
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            endWord();
            // A blank is a part of its own, so that it can be dropped where a line begins.
            words.append(QStringLiteral(" "));
        } else if (isWide(c)) {
            // A wide character also ends a narrow word standing right before it, so a line may
            // break between the two.
            endWord();
            // A stop or a closing bracket never begins a line.
            const bool closing = QStringLiteral("。，、；：）”").contains(c) && !words.isEmpty();
            // The stop joins the part before it and the two move to the next line together, as one
            // part 4 columns wide when that part is a single wide character.
            if (closing)
                words.last().append(c);
            else
                words.append(QString(c));
        } else {
            word.append(c);
        }
    }
    // The last word has no blank after it to end it.
    endWord();
    const auto width = [](const QString &part) {
        int columns = 0;
        for (const QChar c : part)
            columns += isWide(c) ? 2 : 1;
        return columns;
    };
    QString result;
    QString line;
    int columns = indent;
    for (const QString &part : std::as_const(words)) {
        // With 77 columns used, a wide character would make 79, so the line is written out first.
        // A part too wide for a whole line is not split: the test for an empty line lets it stand
        // alone and run over, with no blank line before it.
        if (columns + width(part) > UsageColumns && !line.trimmed().isEmpty()) {
            result += QString(indent, QLatin1Char(' ')) + line.trimmed() + QLatin1Char('\n');
            line.clear();
            columns = indent;
        }
        // A blank at the start of a line is dropped without being counted; one left at the end
        // goes with trimmed().
        if (line.isEmpty() && part == QLatin1String(" "))
            continue;
        line += part;
        columns += width(part);
    }
    // Writes the last, unfilled line. Text that is empty or all blanks gives an empty result, and
    // otherwise the result ends with a line break.
    if (!line.trimmed().isEmpty())
        result += QString(indent, QLatin1Char(' ')) + line.trimmed() + QLatin1Char('\n');
    return result;
}

QString described(const QString &text)
{
    return wrapped(text, 2);
}

} // namespace

namespace CliArguments {

CliOptions parse(const QStringList &arguments)
{
    CliOptions options;
    // No words at all count as a request for help. This returns before a Reader exists, so nothing
    // else on the line is checked.
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")
        || arguments.first() == QLatin1String("help")) {
        options.help = true;
        // Only the word "help" looks at what follows: "help card" asks for the usage of card,
        // while "--help card" leaves the command unset. An unknown name after "help" is refused.
        if (arguments.size() > 1 && arguments.first() == QLatin1String("help"))
            options.command = commandNamed(arguments.at(1));
        return options;
    }
    // Outside the try, since an unknown command leaves no command to attach to the error.
    options.command = commandNamed(arguments.first());
    try {
        Reader(arguments, options).readCommandArguments();
    } catch (const CliUsageError &error) {
        // Reader throws with the text alone. The new error adds the command, so that whoever
        // catches it can tell which command was being read.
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
    const QString list = QStringLiteral("quorvel-cli list [PROJECT] [--json]\n")
                         + described(MessageText("Comm.CliUsageList", UsageList));
    const QString check = QStringLiteral("quorvel-cli check [PROJECT] --display D [--json]\n")
                          + described(MessageText("Comm.CliUsageCheck", UsageCheck));
    // The syntax lines do not pass through wrapped, so their breaks and alignment are set by hand.
    const QString exportUsage = QStringLiteral("quorvel-cli export [PROJECT] --display D --to FOLDER [--json]\n")
                                + described(MessageText("Comm.CliUsageExport", UsageExport));
    const QString send = QStringLiteral("quorvel-cli send [PROJECT] (--display D)... | --all [--json]\n")
                         + described(MessageText("Comm.CliUsageSend", UsageSend));
    const QString setText = QStringLiteral("quorvel-cli set-text [PROJECT] --display D --program P --region R\n"
                                           "                     (--text TEXT | --text-file FILE | --rtf FILE)\n")
                            + described(MessageText("Comm.CliUsageSetText", UsageSetText));
    const QString card = QStringLiteral("quorvel-cli card [PROJECT] --display D (query | on | off | brightness N\n"
                                        "                 | clock [--time YYYY-MM-DDTHH:MM:SS] | timer ON OFF) [--json]\n")
                         + described(MessageText("Comm.CliUsageCard", UsageCard));
    const QString render = QStringLiteral("quorvel-cli render [PROJECT] --display D --to FOLDER\n")
                           + described(MessageText("Comm.CliUsageRender", UsageRender));
    // Goes below whichever usage is returned, without an indent and after an empty line that sets
    // it apart.
    const QString common = QLatin1Char('\n') + wrapped(MessageText("Comm.CliUsageCommon", UsageCommon), 0);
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
    case Command::Render:
        return render + common;
    case Command::None:
        break;
    }
    // Without a command the result is the syntax and description of all seven commands, then the
    // common part, then a hint on asking about a single one.
    return MessageText("Comm.CliUsageHeading", "用法：") + QLatin1Char('\n') + list + check + exportUsage + render
           + send + setText + card + common + QLatin1Char('\n')
           + wrapped(MessageText("Comm.CliUsageMore", "“quorvel-cli COMMAND --help”说明一个命令的详细用法。"), 0);
}

} // namespace CliArguments
