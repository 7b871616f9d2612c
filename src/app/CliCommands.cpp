/*
 * Parses a call of the command line tool, runs the one command it names and turns what happens
 * into an exit status. RunCli reads the options first, then creates one CliSession and hands it to
 * runCommand, which picks the handler. The handlers here load the project before they ask the
 * session for a display, program or region, because those are references into the loaded project.
 * Bad input travels up as CliInputError and ends as BadInput, other exceptions end as Failed.
 * Facts a script reads go to out, messages to err.
 */
#include "CliCommands.h"

#include "CliCheck.h"
#include "CliJson.h"
#include "CliOptions.h"
#include "CliRender.h"
#include "CliSend.h"
#include "CliSession.h"
#include "DayCount.h"
#include "Mebibytes.h"
#include "DisplayChecks.h"
#include "ProtocolFailText.h"
#include "LanguageHandler.h"
#include "MessageText.h"
#include "QvError.h"
#include "RichTextBudget.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "SafeFile.h"
#include "uCardModelInfo.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uRegionInfo.h"
#include "CardCommand.h"
#include "uTextRegionInfo.h"
#include "UsbExport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextStream>

#include <memory>
#include <optional>

namespace {

using Command = CliOptions::Command;
using CardAction = CliOptions::CardAction;

// --- list ------------------------------------------------------------------

// The version of the JSON `list --json` prints: a script may rely on its
// names and codes, which never depend on the chosen language.
constexpr int ListFormatVersion = 2;

// A region kind's code in the JSON, and in the words the command line takes.
const char *kindCode(RegionType kind)
{
    // There is no default label, so a compiler can warn when a kind is added and not handled here;
    // a value outside the cases leaves the switch and becomes "unknown".
    switch (kind) {
    case rtText:
        return "text";
    case rtPicture:
        return "picture";
    case rtClock:
        return "clock";
    case rtWatch:
        return "watch";
    case rtFlashText:
        return "flash-text";
    case rtTiming:
        return "timer";
    case rtTempreture:
        return "temperature";
    }
    return "unknown";
}

// A region kind as the chosen language names it.
QString kindText(RegionType kind)
{
    switch (kind) {
    case rtText:
        return MessageText("Comm.CliKindText", "字幕");
    case rtPicture:
        return MessageText("Comm.CliKindPicture", "图文");
    case rtClock:
        return MessageText("Comm.CliKindClock", "时钟");
    case rtWatch:
        return MessageText("Comm.CliKindWatch", "表盘");
    case rtFlashText:
        return MessageText("Comm.CliKindFlashText", "炫动字");
    case rtTiming:
        return MessageText("Comm.CliKindTimer", "计时");
    case rtTempreture:
        return MessageText("Comm.CliKindTemperature", "温度");
    }
    // A kind without a translated name is shown by its JSON code instead of an empty text.
    return QString::fromLatin1(kindCode(kind));
}

// A connection kind's code in the JSON. Udp and DirectUdp have separate codes although
// connectionJson gives both the same fields, so a script can tell them apart only here.
const char *connectionKindCode(TProtocolType kind)
{
    switch (kind) {
    case TProtocolType::SerialPort:
        return "serial";
    case TProtocolType::Udp:
        return "network";
    case TProtocolType::DirectUdp:
        return "direct-network";
    case TProtocolType::Gprs:
        return "gprs";
    }
    return "unknown";
}

const char *colorModeCode(std::uint8_t colorMode)
{
    switch (colorMode) {
    case 0:
        return "single-color";
    case 1:
        return "two-color";
    case 2:
        return "full-color";
    default:
        return "unknown";
    }
}

QString cardModelOf(const TMonitorInfo &sign)
{
    return GetCardModelName(sign.GetCardModelInfo());
}

// The fields depend on the kind, so a reader must look at "kind" first: "port" holds the port's
// name for a serial connection and the network port for the two UDP kinds. A kind outside the
// switch leaves just "kind" and "delaySeconds".
QJsonObject connectionJson(const TCommunicationParameter &connection)
{
    QJsonObject json{{QStringLiteral("kind"), QString::fromLatin1(connectionKindCode(connection.CommunicationType()))},
                     {QStringLiteral("delaySeconds"), connection.Delay()}};
    switch (connection.CommunicationType()) {
    case TProtocolType::SerialPort:
        json.insert(QStringLiteral("port"), connection.SerialPortParameter().PortName());
        json.insert(QStringLiteral("baudRate"), connection.SerialPortParameter().BaudRate());
        break;
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp:
        json.insert(QStringLiteral("ip"), connection.NetWorkParameter().Ip());
        json.insert(QStringLiteral("port"), connection.NetWorkParameter().Port());
        break;
    case TProtocolType::Gprs:
        json.insert(QStringLiteral("terminal"), connection.GprsParameter().ModemId());
        json.insert(QStringLiteral("serverIp"), connection.GprsParameter().Ip());
        json.insert(QStringLiteral("serverPort"), connection.GprsParameter().Port());
        break;
    }
    return json;
}

// The same facts as connectionJson, without the delay, as one phrase for printList. A kind outside
// the switch gives an empty text.
QString connectionText(const TCommunicationParameter &connection)
{
    switch (connection.CommunicationType()) {
    case TProtocolType::SerialPort:
        return MessageText("Comm.CliSerialConnection", "串口 %s，%d 波特",
                           {connection.SerialPortParameter().PortName(), connection.SerialPortParameter().BaudRate()});
    case TProtocolType::Udp:
        return MessageText("Comm.CliNetworkConnection", "网络 %s:%d",
                           {connection.NetWorkParameter().Ip(), connection.NetWorkParameter().Port()});
    case TProtocolType::DirectUdp:
        return MessageText("Comm.CliDirectNetworkConnection", "直连网络 %s:%d",
                           {connection.NetWorkParameter().Ip(), connection.NetWorkParameter().Port()});
    case TProtocolType::Gprs:
        return MessageText("Comm.CliGprsConnection", "GPRS 终端 %s，经服务器 %s:%d",
                           {connection.GprsParameter().ModemId(), connection.GprsParameter().Ip(),
                            connection.GprsParameter().Port()});
    }
    return {};
}

QJsonObject rectJson(const TLedRect &rect)
{
    return {{QStringLiteral("x"), rect.X}, {QStringLiteral("y"), rect.Y}, {QStringLiteral("width"), rect.Width},
            {QStringLiteral("height"), rect.Height}};
}

// The text a text or flash-text region shows now, as plain text (a text
// region's paragraphs one a line); none for other kinds.
std::optional<QString> regionText(const TRegionInfo &region)
{
    // The region's class decides here, not its Kind. An empty text is still a value and differs
    // from nullopt, which stands for a region that has no text at all.
    if (const auto *flash = dynamic_cast<const TFlashTextRegionInfo *>(&region))
        return flash->Text();
    if (const auto *text = dynamic_cast<const TTextRegionInfo *>(&region))
        return text->TextOfLines();
    return std::nullopt;
}

QJsonObject regionJson(const TRegionInfo &region, int number)
{
    QJsonObject json{{QStringLiteral("number"), number},
                     {QStringLiteral("name"), region.GetName()},
                     {QStringLiteral("kind"), QString::fromLatin1(kindCode(region.Kind))},
                     {QStringLiteral("rect"), rectJson(region.GetRect())}};
    // The key is left out for kinds without text, not set to null; a region whose text is empty
    // still gets it.
    if (const std::optional<QString> text = regionText(region))
        json.insert(QStringLiteral("text"), *text);
    return json;
}

// Builds the tree from the inside out: each array is filled before the object that takes it.
// Numbers start at 1 and start again in each parent, so the first region of the second program is
// number 1 again.
QJsonObject projectJson(CliSession &session)
{
    QJsonArray displays;
    int displayNumber = 0;
    for (const TLedFactory *display : session.Project()) {
        const TMonitorInfo &sign = display->MonitorInfo();
        QJsonArray programs;
        int programNumber = 0;
        for (const TProgramInfo *program : display->Programs()) {
            QJsonArray regions;
            int regionNumber = 0;
            for (const TRegionInfo *region : program->Regions())
                regions.append(regionJson(*region, ++regionNumber));
            programs.append(QJsonObject{{QStringLiteral("number"), ++programNumber},
                                        {QStringLiteral("name"), program->GetName()},
                                        {QStringLiteral("regions"), regions}});
        }
        // "colorMode" carries the number and "colors" its code, so a mode that colorModeCode calls
        // "unknown" still reaches the script as a number.
        displays.append(QJsonObject{{QStringLiteral("number"), ++displayNumber},
                                    {QStringLiteral("name"), sign.Name()},
                                    {QStringLiteral("cardModel"), cardModelOf(sign)},
                                    {QStringLiteral("width"), sign.Width},
                                    {QStringLiteral("height"), sign.Height},
                                    {QStringLiteral("colorMode"), int(sign.ColorMode())},
                                    {QStringLiteral("colors"), QString::fromLatin1(colorModeCode(sign.ColorMode()))},
                                    {QStringLiteral("greyLevels"), sign.GreyLevelCount()},
                                    {QStringLiteral("connection"), connectionJson(sign.CommunicationParameter())},
                                    {QStringLiteral("programs"), programs}});
    }
    return {{QStringLiteral("version"), ListFormatVersion},
            {QStringLiteral("project"), session.ProjectFileName()},
            {QStringLiteral("displays"), displays}};
}

// Walks the project in the order of projectJson and numbers it alike, so an entry has the same
// number in both forms. Region texts are left out here; only the JSON has them.
void printList(CliSession &session, QTextStream &out)
{
    out << session.ProjectFileName() << '\n';
    int displayNumber = 0;
    for (const TLedFactory *display : session.Project()) {
        const TMonitorInfo &sign = display->MonitorInfo();
        QString colors = sign.GetColorModeName();
        // A count of zero adds nothing, and the bracket goes from the colors straight to the
        // connection.
        if (sign.GreyLevelCount() > 0)
            colors += QStringLiteral(", ") + MessageText("Comm.CliGreyLevels", "%d级灰度", {sign.GreyLevelCount()});
        out << ++displayNumber << ". " << sign.Name() << "  [" << cardModelOf(sign) << ", " << sign.Width << " x "
            << sign.Height << ", " << colors << ", " << connectionText(sign.CommunicationParameter()) << "]\n";
        int programNumber = 0;
        for (const TProgramInfo *program : display->Programs()) {
            out << "   " << ++programNumber << ". " << program->GetName() << '\n';
            int regionNumber = 0;
            for (const TRegionInfo *region : program->Regions()) {
                const TLedRect rect = region->GetRect();
                // A region at X 0, Y 16 that is 64 wide and 8 high ends in "0,16 64 x 8]".
                out << "      " << ++regionNumber << ". " << region->GetName() << "  [" << kindText(region->Kind)
                    << ", " << rect.X << "," << rect.Y << " " << rect.Width << " x " << rect.Height << "]\n";
            }
        }
    }
}

int runList(const CliOptions &options, CliSession &session, QTextStream &out)
{
    session.LoadProject(options.project);
    // toJson gives UTF-8 bytes; the stream reads a byte array as UTF-8 and writes it in its own
    // encoding, so names outside ASCII survive.
    if (options.json)
        out << QJsonDocument(projectJson(session)).toJson(QJsonDocument::Indented);
    else
        printList(session, out);
    return CliExit::Success;
}

// --- set-text --------------------------------------------------------------

// Far beyond any text a sign shows; a larger file is a mistake.
constexpr qint64 MaxTextFileSize = 64 * MiB;

// Why `fileName` could not be opened as a regular file, in the chosen
// language. Only the message is judged by name: whether the file is read was
// judged on its open descriptor.
QString notOpenedText(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString shown = QDir::toNativeSeparators(fileName);
    // The order matters: isFile() is false for a missing path as well, so without this test first
    // a mistyped name would be reported as a device or folder.
    if (!info.exists())
        return MessageText("Comm.CliNoSuchFile", "没有文件“%s”。", {shown});
    if (!info.isFile())
        return MessageText("Comm.CliNotRegularFile", "“%s”不是普通文件：设备、管道和文件夹不能读取。", {shown});
    return MessageText("Comm.CliUnreadableFile", "无法读取文件“%s”。", {shown});
}

// The whole of an input file, opened as pictures are: a regular file only
// (a FIFO would block for ever, a device read without end), judged on the
// descriptor that is then read, its size bound before it is read.
QByteArray readInputFile(const QString &fileName, qint64 maxSize)
{
    // A null pointer covers each way the opening can fail; notOpenedText then looks for the reason
    // to show.
    const std::unique_ptr<QFile> file = SafeFile::openRegular(fileName);
    if (!file)
        throw CliInputError(notOpenedText(fileName));
    // Built ahead of the tests because two of them throw it. The division gives whole megabytes: a
    // bound of 64 * MiB is shown as 64.
    const QString tooLarge =
        MessageText("Comm.CliFileTooLarge", "文件“%s”大于%d MB。", {QDir::toNativeSeparators(fileName), int(maxSize / MiB)});
    if (file->size() > maxSize)
        throw CliInputError(tooLarge);
    // A file that grows while it is read stops one byte past the bound.
    QByteArray bytes = file->read(maxSize + 1);
    // The one byte more than allowed is what makes an overrun visible. A read capped at maxSize
    // would return the same number of bytes for a file exactly at the bound and for one that has
    // grown past it.
    if (bytes.size() > maxSize)
        throw CliInputError(tooLarge);
    // An empty result from read() can mean an empty file or a failed read; only error() tells them
    // apart.
    if (file->error() != QFileDevice::NoError)
        throw CliInputError(notOpenedText(fileName));
    return bytes;
}

// A text file's words: UTF-8 with no NUL (which would end the text on the
// card, and shows as boxes before that).
QString textFileContent(const QString &fileName)
{
    const QByteArray bytes = readInputFile(fileName, MaxTextFileSize);
    const QString shown = QDir::toNativeSeparators(fileName);
    // Testing the raw bytes is enough, since UTF-8 uses a zero byte for NUL alone. A UTF-16 file
    // with Latin letters is full of zero bytes and is therefore refused here, before the decoding.
    if (bytes.contains('\0'))
        throw CliInputError(MessageText("Comm.CliTextFileHasNul", "文本文件“%s”含有空字符（NUL）：它不是文本。", {shown}));
    // With its default flags the decoder skips a byte order mark at the start, so the mark does
    // not become a character of the sign's text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Invalid bytes are decoded to replacement characters, not dropped, so without this test a
    // file in another encoding would be saved as a row of them.
    if (utf8.hasError())
        throw CliInputError(MessageText("Comm.CliTextFileNotUtf8", "文本文件“%s”不是UTF-8编码的文本。", {shown}));
    return text;
}

// Line ends as one '\n'; a text file's closing line end is no empty line.
QString plainTextOf(const CliOptions &options)
{
    // A text given on the command line goes before the file, even when it is empty: the test asks
    // whether the option has a value, not whether it has words.
    QString text = options.text ? *options.text : textFileContent(options.textFile);
    // This has to come before the closing line end is removed: "A\r\nB\r\n" becomes "A\nB\n" and
    // then "A\nB". The other way round, the chop would have to know both forms.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One line end is removed, no more, so a blank last line in the file stays. A text from the
    // command line keeps its end as typed.
    if (!options.text && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A text region shows one line that moves across the sign: it takes what it
// can show. A table is refused (it would draw as one line of its rows, and
// leave pages dark); line breaks become spaces, and the user is told.
QString rtfForTextRegion(const TTextRegionInfo &region, const CliOptions &options, QTextStream &err)
{
    // Both sources end up in this document and leave through the same writer, so what is stored
    // has one form whether it came as plain text or as RTF.
    QTextDocument document;
    if (options.rtfFile.isEmpty()) {
        // The new words are put into the region's own RTF first, and the document is read from
        // that; an RTF file, in contrast, replaces the region's RTF as a whole.
        RtfReader::readText(region.RtfWithText(plainTextOf(options)), document);
    } else {
        try {
            RtfReader::read(readInputFile(options.rtfFile, RtfReader::MaxFileSize), document);
        } catch (const QvError &error) {
            // An RTF file the reader refuses is the caller's input, so the error changes its type:
            // left as QvError it would end in RunCli's last handler as Failed, not BadInput.
            throw CliInputError(error.message());
        }
        if (TTextRegionInfo::HoldsTable(document))
            throw CliInputError(MessageText("Comm.CliTextRegionNoTable",
                                            "字幕区域“%s”只显示一行文字，不能显示表格：表格请放在图文区域里。",
                                            {region.GetName()}));
    }
    if (TTextRegionInfo::BreaksLines(document))
        err << MessageText("Comm.CliLineBreaksJoined", "字幕区域“%s”只显示一行：换行显示为空格。", {region.GetName()})
            << Qt::endl;
    return RtfWriter::writeText(document);
}

// Replaces the text of a flash-text region, which takes plain text. The RTF option is tested first
// because plainTextOf looks at the two plain sources alone and would pass over it without a word.
void setFlashText(TFlashTextRegionInfo &region, const CliOptions &options)
{
    if (!options.rtfFile.isEmpty())
        throw CliInputError(MessageText("Comm.CliFlashTextIsPlain", "炫动字区域“%s”只接受纯文本（--text 或 --text-file）。",
                                        {region.GetName()}));
    const QString text = plainTextOf(options);
    // Asked before SetText, so a refused text leaves the region unchanged. A file with one line
    // passes although it ends in a line end, as plainTextOf has already taken that off.
    if (!TFlashTextRegionInfo::TakesText(text))
        throw CliInputError(MessageText("Comm.CliFlashTextOneLine", "炫动字区域“%s”只显示一行文字。", {region.GetName()}));
    region.SetText(text);
}

// A text the region could not lay out is refused before it is saved, as the
// window's editor refuses it.
void checkLayout(const TTextRegionInfo &region, const QString &rtf)
{
    try {
        region.CheckLayout(rtf);
    } catch (const RichTextBudget::Exceeded &error) {
        // Only an exceeded budget becomes bad input; other exceptions go on up as they are.
        throw CliInputError(error.message());
    }
}

// What the send would leave out as empty is refused now, not at the next send.
void refuseEmpty(const TRegionInfo &region)
{
    if (DisplayChecks::IsRegionEmpty(region))
        throw CliInputError(MessageText("Comm.CliEmptyText", "区域“%s”的新文字是空的：空的区域不能发送。", {region.GetName()}));
}

// Replaces the text of one region and saves the project. Display, program and region are looked up
// one inside the other as references, so the change made through the last one is what SaveProject
// writes. Each refusal is thrown before the save and leaves the project file as it was.
int runSetText(const CliOptions &options, CliSession &session, QTextStream &err)
{
    // The session is told at loading that the project is going to be written; runCard does the
    // same for actions that may leave a setting.
    session.LoadProject(options.project, CliSession::Use::Change);
    TLedFactory &display = session.Display(options.display);
    TProgramInfo &program = session.Program(display, options.program);
    TRegionInfo &region = session.Region(program, options.region);
    if (auto *text = dynamic_cast<TTextRegionInfo *>(&region)) {
        const QString rtf = rtfForTextRegion(*text, options, err);
        // The layout is checked on the new RTF while the region still holds the old one, so
        // SetRtfText gets only text that passed.
        checkLayout(*text, rtf);
        text->SetRtfText(rtf);
    } else if (auto *flash = dynamic_cast<TFlashTextRegionInfo *>(&region)) {
        setFlashText(*flash, options);
    } else {
        throw CliInputError(MessageText("Comm.CliRegionHasNoText", "区域“%s”是%s区域，没有可替换的文字：只有字幕和炫动字区域有。",
                                        {region.GetName(), kindText(region.Kind)}));
    }
    // Has to stand between the change and the save: it judges the region with its new text in
    // place, and a throw here keeps that text out of the file.
    refuseEmpty(region);
    session.SaveProject();
    return CliExit::Success;
}

// --- card ------------------------------------------------------------------

// Runs one card command, as a command window does, on this thread; `tries`
// takes the most sendings a frame needed.
ProtocolResultPtr runCardCommand(TMonitorInfo &sign, std::uint8_t code, QTextStream &err, int &tries)
{
    CardCommand command(&sign, code);
    // Both callbacks hold references to the caller's variables. That works because the command is
    // local and is gone before they are.
    command.OnWaitingForCard = [&err](const QString &text) { err << text << Qt::endl; };
    // Reports of 1, 3 and 1 leave 3. The maximum is kept in the caller's variable, so it runs on
    // over a second command, as it does when runCard queries the display after the model.
    command.SetAttemptReport([&tries](const SendAttempt &attempt) { tries = std::max(tries, attempt.Attempt); });
    return command.Run();
}

// The time `--time` names, or the computer's; refused, before anything is
// sent, when the card's clock cannot hold it.
QDateTime clockTimeOf(const CliOptions &options)
{
    // The given text names no time zone, so Qt takes it as local time.
    const QDateTime time = options.time.isEmpty()
                               ? ModelClock::Now()
                               : QDateTime::fromString(options.time, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The computer's time is tested like a given one: a clock set outside the card's range is
    // refused as well.
    if (!TDisplayInfo::CardClockHolds(time)) {
        const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
        throw CliInputError(MessageText("Comm.CliClockOutOfRange", "控制卡的时钟只能设为%s到%s之间的时间，不能设为%s。",
                                        {TDisplayInfo::FirstCardClockTime().toString(format),
                                         TDisplayInfo::LastCardClockTime().toString(format), time.toString(format)}));
    }
    return time;
}

// `time` on the day `stored` holds, as the window's time pickers keep it: the
// card takes only the time of day.
double timeOfDay(double stored, const QTime &time)
{
    // Takes the date from `stored` and the time from `time`: a stored 07:00 and a new 18:30 give
    // 18:30 on the stored day.
    return DayCount::fromDateTime(QDateTime(DayCount::toDateTime(stored).date(), time));
}

// Writes the wanted setting into the sign's display settings and returns the code of the command
// to run. It sends nothing itself, so it must come before runCardCommand, and the sign passed in
// should be the working copy, since the settings change whether or not the card answers later.
std::uint8_t prepareCardCommand(const CliOptions &options, TMonitorInfo &sign)
{
    TDisplayInfo &settings = sign.DisplayInfo();
    switch (options.cardAction) {
    case CardAction::Query:
        return scQueryModel;
    case CardAction::On:
    case CardAction::Off:
        // On and Off share this path: timed switching is ended in the settings before the screen
        // state is set, to 1 for On and 0 for Off.
        CardSettings::EndTimedSwitching(settings);
        return CardSettings::SwitchScreen(settings, options.cardAction == CardAction::On ? 1 : 0);
    case CardAction::Brightness:
        return CardSettings::SetBrightness(settings, false, options.brightness);
    case CardAction::Clock:
        // clockTimeOf may throw here, which is still before the exchange: the card gets nothing
        // and the project's sign has not been touched.
        return CardSettings::SetClock(settings, DayCount::fromDateTime(clockTimeOf(options)));
    case CardAction::Timer:
        return CardSettings::SetTimedSwitching(settings, timeOfDay(settings.OnTime(), options.timerOn),
                                               timeOfDay(settings.OffTime(), options.timerOff));
    case CardAction::None:
        break;
    }
    // With no action the result is the model query, and the settings stay as they were.
    return scQueryModel;
}

// Prints the facts as "name: value" lines with fixed English names, which do not follow the chosen
// language.
void printCardFacts(const TMonitorInfo &sign, bool displayQueried, QTextStream &out)
{
    const TControlCardInfo &card = sign.ControlCardInfo();
    out << "model: " << card.Model() << '\n'
        << "version: " << card.Version() << '\n'
        << "free capacity: " << card.Capacity() << " bytes\n"
        << "identifier: " << card.CardGuid() << '\n';
    // Without an answer to the display query the sign still has the values copied from the
    // project; printed here, they would pass for the card's own.
    if (!displayQueried)
        return;
    const TDisplayInfo &settings = sign.DisplayInfo();
    out << "screen: " << (settings.ScreenState() != 0 ? "on" : "off") << '\n'
        << "brightness: " << settings.Brightness() << (settings.AutoBrightness() != 0 ? " (automatic)" : "") << '\n'
        << "clock: " << DayCount::toDateTime(settings.CardDateTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        << '\n';
}

// After the card query, the card's screen, brightness and clock, where the
// card tells them: a card that does not answer this query still answered
// the one asked for.
bool queryDisplaySettings(TMonitorInfo &sign, QTextStream &err, int &tries)
{
    // A failure is returned as false and gets no error message of its own; runCard goes on with
    // the model's facts alone.
    return runCardCommand(sign, scQueryDisplay, err, tries)->Status == rcSuccess;
}

// Saves what the sign keeps. The card has what it was sent either way: a
// project that cannot be written is told, and the command's outcome stands.
bool keepProject(CliSession &session, QTextStream &err)
{
    // Nothing may escape from here: the card already has the command, and an exception would skip
    // the rest of runCard, its messages and its JSON, and hide how the exchange ended.
    try {
        session.SaveProject();
        return true;
    } catch (...) {
        err << MessageText("Comm.CliSettingNotKept", "工程没有保存这项设置：%s", {DescribeCurrentException()}) << Qt::endl;
    }
    return false;
}

// Runs one card action and reports it. The setting goes into a copy of the project's sign, the
// copy is sent, KeepSent carries over to the project's sign what is to stay, and the project is
// saved if that changed it. Only then are the messages, the facts and the JSON written.
int runCard(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    // Every action but a query may leave a setting in the project.
    const bool query = options.cardAction == CardAction::Query;
    session.LoadProject(options.project, query ? CliSession::Use::Read : CliSession::Use::Change);
    TLedFactory &display = session.Display(options.display);
    QElapsedTimer clock;
    clock.start();
    // A reference to the project's own sign, the one SaveProject writes. It stays as loaded until
    // KeepSent runs.
    TMonitorInfo &kept = display.MonitorInfo();
    CliOutcome outcome;
    outcome.display = kept.Name();
    outcome.number = session.DisplayNumber(display);
    // Like the command windows: the exchange works on a copy, which the
    // project's sign takes back afterwards.
    TMonitorInfo sign;
    sign.Assign(kept);
    const std::uint8_t command = prepareCardCommand(options, sign);
    const ProtocolResultPtr result = runCardCommand(sign, command, err, outcome.tries);
    outcome.ok = result->Status == rcSuccess;
    // Taken before KeepSent so that the comparison below can show whether the sign changed. A
    // command that leaves it byte for byte the same does not rewrite the project file.
    const QByteArray before = kept.SaveToBytes();
    const bool pending = CardSettings::KeepSent(command, sign, kept, outcome.ok);
    // False in two cases: when nothing changed, where keepProject is not called at all, and when
    // the saving failed, where keepProject has already told the reason.
    const bool saved = kept.SaveToBytes() != before && keepProject(session, err);
    if (!outcome.ok) {
        outcome.error = CliErrors::ofExchange(result->Status);
        outcome.message = ProtocolFailText(sign, result.get());
        err << outcome.message << Qt::endl;
        // Both conditions are needed: a pending setting that did not reach the project file would
        // be lost when this process ends, and the message would promise too much.
        if (pending && saved)
            err << MessageText("Comm.CliSettingPending", "这项设置已保存在工程里，下次导入U盘时写入。") << Qt::endl;
    } else {
        if (query) {
            // Asked only after the model query succeeded. Its sendings count in the same `tries`,
            // and its failure changes the details but not `ok`.
            const bool displayQueried = queryDisplaySettings(sign, err, outcome.tries);
            outcome.details = CliJson::cardFacts(sign, displayQueried);
            // With --json the facts are in the details; printed as well, their plain lines would
            // make the output unreadable as JSON.
            if (!options.json)
                printCardFacts(sign, displayQueried, out);
        }
        outcome.message = MessageText("Comm.CliCardCommandDone", "控制卡已执行命令。");
        err << outcome.message << Qt::endl;
    }
    // Covers the exchange, the saving and the second query, but not the loading of the project.
    // Dividing by 1000.0 keeps the fraction: 1500 ms are 1.5.
    outcome.seconds = clock.elapsed() / 1000.0;
    // A failed exchange is printed as JSON too. A refusal thrown earlier, such as a clock out of
    // range, ends the call without any.
    if (options.json)
        CliJson::print({outcome}, false, out);
    return outcome.ok ? CliExit::Success : CliExit::Failed;
}

// --- export ------------------------------------------------------------------

void tellBackgroundsLeftOut(const QStringList &programs, QTextStream &err)
{
    if (const QString note = DisplayChecks::BackgroundsLeftOutText(programs); !note.isEmpty())
        err << note << Qt::endl;
}

// Why an export wrote nothing, and its code.
std::pair<const char *, QString> exportFailure(UsbExport::Outcome outcome, const QString &folder)
{
    // TargetGone gets the text after the switch. Written is listed just to complete the cases; the
    // caller does not come here with it.
    switch (outcome) {
    case UsbExport::Outcome::TooLarge:
        return {CliErrors::TooLarge,
                MessageText("Comm.CliExportTooLarge", "没有导出：生成的内容大小超出控制卡的剩余容量。")};
    case UsbExport::Outcome::Cancelled:
        return {CliErrors::Cancelled, MessageText("Comm.CliExportCancelled", "导出已取消。")};
    case UsbExport::Outcome::TargetGone:
    case UsbExport::Outcome::Written:
        break;
    }
    return {CliErrors::FolderGone,
            MessageText("Comm.CliNoFolder", "文件夹“%s”不存在。", {QDir::toNativeSeparators(folder)})};
}

// Checks the display, exports it and returns one outcome. It starts as the verdict, so `ok` is
// already true when the export begins and is taken back if nothing was written.
CliOutcome exportDisplay(TLedFactory &display, int number, const QString &folder, QTextStream &err)
{
    CliOutcome outcome = CliCheck::Verdict(display, number);
    // The findings belong to the check command's answer. They are cleared before the early return,
    // so a refused export carries none either.
    outcome.details = {};
    if (!CliCheck::Tell(outcome, err))
        return outcome;
    UsbExport usbExport(display);
    // The callback looks at the folder afresh on each call, so it can notice one that went away
    // after runExport tested it. It holds its own copy of the path.
    const UsbExport::Result result =
        usbExport.Run(QFile::encodeName(folder), [folder] { return QDir(folder).exists(); });
    if (result.outcome != UsbExport::Outcome::Written) {
        const auto [code, text] = exportFailure(result.outcome, folder);
        outcome.ok = false;
        outcome.error = QString::fromLatin1(code);
        outcome.message = text;
        err << text << Qt::endl;
        return outcome;
    }
    // From here on the files are written: these lines are notices and leave `ok` as it is.
    tellBackgroundsLeftOut(result.leftOutBackgrounds, err);
    if (result.earlier != FileSet::Earlier::None)
        err << UsbExport::EarlierExportText(result.earlier) << Qt::endl;
    if (result.oldSetRemovedFirst)
        err << UsbExport::OldSetRemovedFirstText() << Qt::endl;
    outcome.message = MessageText("Comm.CliExported", "显示屏“%s”的文件已写入文件夹“%s”。",
                                  {display.MonitorInfo().Name(), QDir::toNativeSeparators(folder)});
    err << outcome.message << Qt::endl;
    return outcome;
}

int runExport(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    session.LoadProject(options.project);
    TLedFactory &display = session.Display(options.display);
    // Made absolute once, so the tests, the export and the messages all name the same folder.
    const QString folder = QDir(options.exportFolder).absolutePath();
    // A folder missing from the start is bad input. One that disappears during the export gets the
    // same words from exportFailure, but ends as Failed.
    if (!QDir(folder).exists())
        throw CliInputError(MessageText("Comm.CliNoFolder", "文件夹“%s”不存在。", {QDir::toNativeSeparators(folder)}));
    QElapsedTimer clock;
    clock.start();
    CliOutcome outcome = exportDisplay(display, session.DisplayNumber(display), folder, err);
    outcome.seconds = clock.elapsed() / 1000.0;
    if (options.json)
        CliJson::print({outcome}, false, out);
    return outcome.ok ? CliExit::Success : CliExit::Failed;
}

// --- the call --------------------------------------------------------------

int runCommand(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    switch (options.command) {
    case Command::List:
        return runList(options, session, out);
    case Command::SetText:
        return runSetText(options, session, err);
    case Command::Card:
        return runCard(options, session, out, err);
    case Command::Export:
        return runExport(options, session, out, err);
    case Command::Send:
        return CliSend::Run(options, session, out, err);
    case Command::Check:
        return CliCheck::Run(options, session, out, err);
    case Command::Render:
        return RunRender(options, session, err);
    case Command::None:
        break;
    }
    // Reached by Command::None, which has no handler.
    return CliExit::BadInput;
}

// Empty when all that was printed reached the output; else why it did not.
QString outputFailure(QTextStream &out)
{
    // The stream buffers what is printed, so a write error such as a full disk may show in
    // status() only after the flush.
    out.flush();
    if (out.status() == QTextStream::Ok)
        return {};
    // A stream that writes into a string has no device, and a device may have no error text; both
    // get the fixed words, as an empty result would mean success.
    const QIODevice *device = out.device();
    return device && !device->errorString().isEmpty() ? device->errorString() : QStringLiteral("write error");
}

} // namespace

// Works in two stages with their own handlers. Parsing comes first and needs no session, so a
// usage error or a call for help never touches a project. The command then runs inside the second
// try block, where the kind of exception chooses the exit status.
int RunCli(const QStringList &arguments, const QString &appFolder, QTextStream &out, QTextStream &err)
{
    // Called with nothing to do, the usage is no answer a script asked for.
    if (arguments.isEmpty()) {
        // The object needs its name though nothing reads it: it lives to the end of the block,
        // while usage() builds its text. A nameless temporary would be gone by then.
        const CliLanguage language(appFolder);
        err << CliArguments::usage(CliOptions::Command::None);
        err.flush();
        return CliExit::BadInput;
    }
    CliOptions options;
    try {
        options = CliArguments::parse(arguments);
    } catch (const CliUsageError &error) {
        // An error tied to a command points to that command's help, any other to the general one.
        const QString help = error.command() == CliOptions::Command::None
                                 ? QStringLiteral("quorvel-cli --help")
                                 : QStringLiteral("quorvel-cli %1 --help").arg(CliArguments::commandName(error.command()));
        err << "quorvel-cli: " << error.text() << "\n" << QStringLiteral("See '%1'.").arg(help) << '\n';
        err.flush();
        return CliExit::BadInput;
    }
    if (options.help) {
        const CliLanguage language(appFolder);
        out << CliArguments::usage(options.command);
        // Help that could not be written counts as a failure, just as a command's output does
        // below.
        if (const QString failure = outputFailure(out); !failure.isEmpty()) {
            err << "quorvel-cli: " << QStringLiteral("cannot write the output: %1").arg(failure) << Qt::endl;
            return CliExit::Failed;
        }
        return CliExit::Success;
    }
    try {
        // Created inside the try block, so that an exception from its constructor also ends in a
        // message and an exit status.
        CliSession session(appFolder);
        int status = runCommand(options, session, out, err);
        // What a script reads is the work's result: output that did not
        // reach it is a failure, whatever the work did.
        if (const QString failure = outputFailure(out); !failure.isEmpty()) {
            err << MessageText("Comm.CliOutputFailed", "无法写出输出：%s", {failure}) << Qt::endl;
            status = CliExit::Failed;
        }
        err.flush();
        return status;
    } catch (const CliInputError &error) {
        // This handler must stand before the catch-all, which would otherwise take bad input too
        // and return Failed.
        err << error.text() << Qt::endl;
        return CliExit::BadInput;
    } catch (...) {
        // The text comes from the exception being handled, so the call has to be made inside the
        // handler.
        err << DescribeCurrentException() << Qt::endl;
        return CliExit::Failed;
    }
}
