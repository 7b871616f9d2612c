#include "CliCommands.h"

#include "CliOptions.h"
#include "CliSession.h"
#include "DayCount.h"
#include "Mebibytes.h"
#include "DisplayChecks.h"
#include "DisplaySender.h"
#include "ProtocolFailText.h"
#include "LanguageHandler.h"
#include "MessageText.h"
#include "QvError.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "uCardModelInfo.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uRegionInfo.h"
#include "uSendProtocolHelper.h"
#include "uTextRegionInfo.h"
#include "UsbExport.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <memory>

namespace {

using Command = CliOptions::Command;
using CardAction = CliOptions::CardAction;

// --- list ------------------------------------------------------------------

const char *kindName(RegionType kind)
{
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

const char *connectionKindName(TProtocolType kind)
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

QString cardModelOf(const TMonitorInfo &sign)
{
    return GetCardModelName(sign.GetCardModelInfo());
}

QJsonObject connectionJson(const TCommunicationParameter &connection)
{
    QJsonObject json{{QStringLiteral("kind"), QString::fromLatin1(connectionKindName(connection.CommunicationType()))},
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

QString connectionText(const TCommunicationParameter &connection)
{
    const QJsonObject json = connectionJson(connection);
    switch (connection.CommunicationType()) {
    case TProtocolType::SerialPort:
        return QStringLiteral("serial %1, %2 baud").arg(json[QStringLiteral("port")].toString()).arg(json[QStringLiteral("baudRate")].toInt());
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp:
        return QStringLiteral("%1 %2:%3")
            .arg(json[QStringLiteral("kind")].toString(), json[QStringLiteral("ip")].toString())
            .arg(json[QStringLiteral("port")].toInt());
    case TProtocolType::Gprs:
        return QStringLiteral("gprs terminal %1 via %2:%3")
            .arg(json[QStringLiteral("terminal")].toString(), json[QStringLiteral("serverIp")].toString())
            .arg(json[QStringLiteral("serverPort")].toInt());
    }
    return {};
}

QJsonObject rectJson(const TLedRect &rect)
{
    return {{QStringLiteral("x"), rect.X}, {QStringLiteral("y"), rect.Y}, {QStringLiteral("width"), rect.Width},
            {QStringLiteral("height"), rect.Height}};
}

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
            for (const TRegionInfo *region : program->Regions()) {
                regions.append(QJsonObject{{QStringLiteral("number"), ++regionNumber},
                                           {QStringLiteral("name"), region->GetName()},
                                           {QStringLiteral("kind"), QString::fromLatin1(kindName(region->Kind))},
                                           {QStringLiteral("rect"), rectJson(region->GetRect())}});
            }
            programs.append(QJsonObject{{QStringLiteral("number"), ++programNumber},
                                        {QStringLiteral("name"), program->GetName()},
                                        {QStringLiteral("regions"), regions}});
        }
        displays.append(QJsonObject{{QStringLiteral("number"), ++displayNumber},
                                    {QStringLiteral("name"), sign.Name()},
                                    {QStringLiteral("cardModel"), cardModelOf(sign)},
                                    {QStringLiteral("width"), sign.Width},
                                    {QStringLiteral("height"), sign.Height},
                                    {QStringLiteral("colorMode"), int(sign.ColorMode())},
                                    {QStringLiteral("colors"), sign.GetColorModeName()},
                                    {QStringLiteral("greyLevels"), sign.GreyLevelCount()},
                                    {QStringLiteral("connection"), connectionJson(sign.CommunicationParameter())},
                                    {QStringLiteral("programs"), programs}});
    }
    return {{QStringLiteral("project"), session.ProjectFileName()}, {QStringLiteral("displays"), displays}};
}

void printList(CliSession &session, QTextStream &out)
{
    out << session.ProjectFileName() << '\n';
    int displayNumber = 0;
    for (const TLedFactory *display : session.Project()) {
        const TMonitorInfo &sign = display->MonitorInfo();
        QString colors = sign.GetColorModeName();
        if (sign.GreyLevelCount() > 0)
            colors += QStringLiteral(", %1 grey levels").arg(sign.GreyLevelCount());
        out << ++displayNumber << ". " << sign.Name() << "  [" << cardModelOf(sign) << ", " << sign.Width << " x "
            << sign.Height << ", " << colors << ", " << connectionText(sign.CommunicationParameter()) << "]\n";
        int programNumber = 0;
        for (const TProgramInfo *program : display->Programs()) {
            out << "   " << ++programNumber << ". " << program->GetName() << '\n';
            int regionNumber = 0;
            for (const TRegionInfo *region : program->Regions()) {
                const TLedRect rect = region->GetRect();
                out << "      " << ++regionNumber << ". " << region->GetName() << "  [" << kindName(region->Kind)
                    << ", " << rect.X << "," << rect.Y << " " << rect.Width << " x " << rect.Height << "]\n";
            }
        }
    }
}

int runList(const CliOptions &options, CliSession &session, QTextStream &out)
{
    session.LoadProject(options.project);
    if (options.json)
        out << QJsonDocument(projectJson(session)).toJson(QJsonDocument::Indented);
    else
        printList(session, out);
    return CliExit::Success;
}

// --- set-text --------------------------------------------------------------

QByteArray readInputFile(const QString &fileName)
{
    QFile file(fileName);
    // Far beyond any text a sign shows; a larger file is a mistake.
    constexpr qint64 MaxInputFileSize = 64 * MiB;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxInputFileSize)
        throw CliInputError(MessageText("Comm.CliUnreadableFile", "无法读取文件“%s”。", {fileName}));
    return file.readAll();
}

// Line ends as one '\n'; a text file's closing line end is no empty line.
QString plainTextOf(const CliOptions &options)
{
    QString text = options.text ? *options.text : QString::fromUtf8(readInputFile(options.textFile));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!options.text && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The region's document with its text replaced by `text`, in the format of
// its first character and the paragraph format of its first paragraph.
QString replacedRtf(const QString &rtf, const QString &text)
{
    QTextDocument document;
    RtfReader::readText(rtf, document);
    QTextCursor first(&document);
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat charFormat = document.isEmpty() ? first.block().charFormat() : first.charFormat();
    const QTextBlockFormat blockFormat = document.firstBlock().blockFormat();
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.setBlockFormat(blockFormat);
    all.setBlockCharFormat(charFormat);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            all.insertBlock(blockFormat, charFormat);
        all.insertText(lines.at(i), charFormat);
    }
    return RtfWriter::writeText(document);
}

QString rtfFromFile(const QString &fileName)
{
    QTextDocument document;
    try {
        RtfReader::read(readInputFile(fileName), document);
    } catch (const QvError &error) {
        throw CliInputError(error.message());
    }
    return RtfWriter::writeText(document);
}

void setFlashText(TFlashTextRegionInfo &region, const CliOptions &options)
{
    if (!options.rtfFile.isEmpty())
        throw CliInputError(MessageText("Comm.CliFlashTextIsPlain", "炫动字区域“%s”只接受纯文本（--text 或 --text-file）。",
                                        {region.GetName()}));
    const QString text = plainTextOf(options);
    if (text.contains(QLatin1Char('\n')))
        throw CliInputError(MessageText("Comm.CliFlashTextOneLine", "炫动字区域“%s”只显示一行文字。", {region.GetName()}));
    region.SetText(text);
}

int runSetText(const CliOptions &options, CliSession &session)
{
    session.LoadProject(options.project, CliSession::Use::Change);
    TLedFactory &display = session.Display(options.display);
    TProgramInfo &program = session.Program(display, options.program);
    TRegionInfo &region = session.Region(program, options.region);
    if (auto *text = dynamic_cast<TTextRegionInfo *>(&region)) {
        text->SetRtfText(options.rtfFile.isEmpty() ? replacedRtf(text->Rtf(), plainTextOf(options))
                                                   : rtfFromFile(options.rtfFile));
    } else if (auto *flash = dynamic_cast<TFlashTextRegionInfo *>(&region)) {
        setFlashText(*flash, options);
    } else {
        throw CliInputError(MessageText("Comm.CliRegionHasNoText", "区域“%s”是%s区域，没有可替换的文字：只有字幕和炫动字区域有。",
                                        {region.GetName(), QString::fromLatin1(kindName(region.Kind))}));
    }
    session.SaveProject();
    return CliExit::Success;
}

// --- card ------------------------------------------------------------------

// Runs one command of the command thread, as a command window does, and
// waits for its result.
ProtocolResultPtr runCardCommand(TMonitorInfo &sign, std::uint8_t command, QTextStream &err)
{
    ProtocolResultPtr result;
    QEventLoop loop;
    QPointer<SendProtocolHelper> helper = new SendProtocolHelper(&sign, command);
    // Said while this thread only waits for the command's end.
    helper->OnWaitingForCard = [&err](const QString &text) { err << text << Qt::endl; };
    helper->OnComplete = [&result](SendProtocolHelper *, std::uint8_t, ProtocolResultPtr reply) {
        result = std::move(reply);
    };
    QObject::connect(helper.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    helper->start();
    if (helper)
        loop.exec();
    return result;
}

std::uint8_t prepareCardCommand(const CliOptions &options, TMonitorInfo &sign)
{
    TDisplayInfo &settings = sign.DisplayInfo();
    switch (options.cardAction) {
    case CardAction::Query:
        return scQueryModel;
    case CardAction::On:
        settings.SetScreenState(1);
        return scScreenOn;
    case CardAction::Off:
        settings.SetScreenState(0);
        return scScreenOff;
    case CardAction::Brightness:
        settings.SetAutoBrightness(0);
        settings.SetBrightness(options.brightness);
        return scSetBrightnessAndSave;
    case CardAction::Clock: {
        const QDateTime time = options.time.isEmpty()
                                   ? ModelClock::Now()
                                   : QDateTime::fromString(options.time, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        settings.SetCardDateTime(DayCount::fromDateTime(time));
        return scSetDateTime;
    }
    case CardAction::None:
        break;
    }
    return scQueryModel;
}

// Why the command failed, in the chosen language.
QString cardFailureText(const TProtocolResult *result)
{
    if (result && !result->ErrorText.isEmpty())
        return result->ErrorText;
    return MessageText("Comm.CliCardCommandFailed", "控制卡没有执行命令（状态%d）。", {result ? int(result->Status) : -1});
}

void printCardFacts(const TMonitorInfo &sign, QTextStream &out)
{
    const TControlCardInfo &card = sign.ControlCardInfo();
    out << "model: " << card.Model() << '\n'
        << "version: " << card.Version() << '\n'
        << "free capacity: " << card.Capacity() << " bytes\n"
        << "identifier: " << card.CardGuid() << '\n';
}

int runCard(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    session.LoadProject(options.project);
    TLedFactory &display = session.Display(options.display);
    // Like the command windows: the exchange works on a copy, and the project
    // on disk is not changed.
    TMonitorInfo sign;
    sign.Assign(display.MonitorInfo());
    const std::uint8_t command = prepareCardCommand(options, sign);
    const ProtocolResultPtr result = runCardCommand(sign, command, err);
    if (!result || result->Status != rcSuccess) {
        err << (result ? ProtocolFailText(sign, result.get()) : cardFailureText(nullptr)) << Qt::endl;
        return CliExit::Failed;
    }
    if (options.cardAction == CardAction::Query)
        printCardFacts(sign, out);
    err << MessageText("Comm.CliCardCommandDone", "控制卡已执行命令。") << Qt::endl;
    return CliExit::Success;
}

// --- export and send ---------------------------------------------------------

QString usbFormText(const char *key, const char *defaultText)
{
    return TLanguageHandler::Instance().GetClassText(QStringLiteral("TDlgUsbForm"), QString::fromLatin1(key),
                                                     QString::fromUtf8(defaultText));
}

// The window's checks before a send or an export. Where the window asks
// whether to leave empty regions out, there is no one to ask: the answer is
// the question's default, No, and the regions are named.
bool displayMayGo(TLedFactory &display, QTextStream &err)
{
    const DisplayFindings findings = DisplayChecks::Check(display);
    if (const QString refusal = findings.Refusal(); !refusal.isEmpty()) {
        err << refusal << Qt::endl;
        return false;
    }
    if (findings.AsksAboutEmptyRegions()) {
        err << MessageText("Comm.CliEmptyRegions", "这些区域没有内容：%s。请先填写内容或删除这些区域。",
                           {findings.EmptyRegions.join(QStringLiteral("”, “"))})
            << Qt::endl;
        return false;
    }
    return true;
}

void tellBackgroundsLeftOut(const QStringList &programs, QTextStream &err)
{
    if (const QString note = DisplayChecks::BackgroundsLeftOutText(programs); !note.isEmpty())
        err << note << Qt::endl;
}

int runExport(const CliOptions &options, CliSession &session, QTextStream &err)
{
    session.LoadProject(options.project);
    TLedFactory &display = session.Display(options.display);
    const QString folder = QDir(options.exportFolder).absolutePath();
    if (!QDir(folder).exists())
        throw CliInputError(MessageText("Comm.CliNoFolder", "文件夹“%s”不存在。", {QDir::toNativeSeparators(folder)}));
    if (!displayMayGo(display, err))
        return CliExit::Failed;
    UsbExport usbExport(display);
    const UsbExport::Result result =
        usbExport.Run(QFile::encodeName(folder), [folder] { return QDir(folder).exists(); });
    switch (result.outcome) {
    case UsbExport::Outcome::Written:
        tellBackgroundsLeftOut(result.leftOutBackgrounds, err);
        if (result.earlier != FileSet::Earlier::None)
            err << UsbExport::EarlierExportText(result.earlier) << Qt::endl;
        if (result.oldSetRemovedFirst)
            err << UsbExport::OldSetRemovedFirstText() << Qt::endl;
        err << usbFormText("Messages.ExportToUsbSuccess", "文件已成功导入到U盘。") << Qt::endl;
        return CliExit::Success;
    case UsbExport::Outcome::TooLarge:
        err << usbFormText("Messages.OutOfStorageCapacity", "导入U盘失败，生成的内容大小超出卡得剩余容量。") << Qt::endl;
        break;
    case UsbExport::Outcome::Cancelled:
        err << usbFormText("Messages.CancelExportToUsb", "取消导入U盘。") << Qt::endl;
        break;
    case UsbExport::Outcome::TargetGone:
        err << MessageText("Comm.CliNoFolder", "文件夹“%s”不存在。", {QDir::toNativeSeparators(folder)}) << Qt::endl;
        break;
    }
    return CliExit::Failed;
}

// One line a step on standard error; of the packets, one line each time the
// percentage of the file reaches another tenth.
DisplaySender::Callbacks sendReports(TLedFactory &display, QTextStream &err)
{
    auto lastTenth = std::make_shared<int>(-1);
    DisplaySender::Callbacks callbacks;
    callbacks.Status = [&err, lastTenth](const QString &text) {
        *lastTenth = -1;
        err << text << Qt::endl;
    };
    callbacks.Progress = [&err, lastTenth](int done, int count, int) {
        const int tenth = count > 0 ? done * 10 / count : 10;
        if (tenth == *lastTenth)
            return;
        *lastTenth = tenth;
        err << MessageText("Comm.ProgressPrompt", "进度比例：") << tenth * 10 << '%' << Qt::endl;
    };
    // As the send window does: the content is built in the word order of the
    // card's model, read from the display's sign.
    callbacks.CardFactsRead = [&display](const TControlCardInfo &facts) {
        display.MonitorInfo().ControlCardInfo().Assign(facts);
    };
    callbacks.BackgroundsLeftOut = [&err](const QStringList &programs) { tellBackgroundsLeftOut(programs, err); };
    callbacks.ScreenStateChanged = [&display](std::uint8_t state) {
        display.MonitorInfo().DisplayInfo().SetScreenState(state);
    };
    callbacks.Attempt = [&err](const SendAttempt &attempt) {
        if (attempt.Attempt > 1)
            err << MessageText("Comm.SendRetry", "控制卡没有回应，第%d次尝试（共%d次）。", {attempt.Attempt, attempt.Attempts})
                << Qt::endl;
    };
    return callbacks;
}

int runSend(const CliOptions &options, CliSession &session, QTextStream &err)
{
    session.LoadProject(options.project);
    TLedFactory &display = session.Display(options.display);
    if (!displayMayGo(display, err))
        return CliExit::Failed;
    DisplaySender send(display, sendReports(display, err));
    return send.Run() ? CliExit::Success : CliExit::Failed;
}

// --- the call --------------------------------------------------------------

int runCommand(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    switch (options.command) {
    case Command::List:
        return runList(options, session, out);
    case Command::SetText:
        return runSetText(options, session);
    case Command::Card:
        return runCard(options, session, out, err);
    case Command::Export:
        return runExport(options, session, err);
    case Command::Send:
        return runSend(options, session, err);
    case Command::None:
        break;
    }
    return CliExit::BadInput;
}

} // namespace

int RunCli(const QStringList &arguments, const QString &appFolder, QTextStream &out, QTextStream &err)
{
    CliOptions options;
    try {
        options = CliArguments::parse(arguments);
    } catch (const CliUsageError &error) {
        const QString help = error.command() == CliOptions::Command::None
                                 ? QStringLiteral("quorvel-cli --help")
                                 : QStringLiteral("quorvel-cli %1 --help").arg(CliArguments::commandName(error.command()));
        err << "quorvel-cli: " << error.text() << "\n" << QStringLiteral("See '%1'.").arg(help) << '\n';
        err.flush();
        return CliExit::BadInput;
    }
    if (options.help) {
        out << CliArguments::usage(options.command);
        return CliExit::Success;
    }
    try {
        CliSession session(appFolder);
        const int status = runCommand(options, session, out, err);
        out.flush();
        err.flush();
        return status;
    } catch (const CliInputError &error) {
        err << error.text() << Qt::endl;
        return CliExit::BadInput;
    } catch (...) {
        err << DescribeCurrentException() << Qt::endl;
        return CliExit::Failed;
    }
}
