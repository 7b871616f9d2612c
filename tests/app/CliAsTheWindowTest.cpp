// What quorvel-cli exports and sends is what the window exports and sends:
// the same project through both, compared byte for byte.
#include "CliTestSupport.h"

#include "CardCommandDialogs.h"
#include "DayCount.h"
#include "DlgProtocolOnOff.h"
#include "DlgProtocolSetDateTime.h"
#include "DlgProtocolSetLight.h"
#include "RichTextBudget.h"
#include "SimulatedCard.h"
#include "TallText.h"
#include "UsbForm.h"
#include "uDialogSend.h"
#include "uFlashTextRegionInfo.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace CliTest;
using CommTest::waitUntil;

namespace {

// Gives each test a card simulated over UDP and a program folder of its own with a small project
// addressed to that card. Command line and window both work from this project file, so a
// difference in the results comes from the way taken and not from the input. googletest makes a
// new fixture for every test, so nothing carries over between them.
class CliAsTheWindow : public testing::Test
{
protected:
    CliAsTheWindow()
    {
        // The compared bytes come from laid-out text, which depends on the font at hand.
        TestSupport::expectPinnedFontAvailable();
        // The card has to be started before the project is made, because the port it gets is
        // written into the connection settings below.
        port = card.startUdp();
        folder.makeProject(folder.projectFile(), [this](TLedFactoryList &project) {
            // Two text regions fill the 128 wide display side by side, from 0 to 63 and from 64 to
            // 127. The first is named, so that a command can pick it by name.
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
            addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Price"))
                .SetRtfText(redTextRtf(QStringLiteral("AB CD EF")));
            addRegion<TTextRegionInfo>(program, 64, 64).SetRtfText(redTextRtf(QStringLiteral("12 34 56 78")));
            TCommunicationParameter &connection = project.at(0)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            connection.SetDelay(1);
        });
        // The untouched project file, against which tests check that a command left it unchanged.
        projectBytes = TestSupport::readFile(folder.projectFile());
    }

    // The files the window's USB export writes into the program's bin folder.
    QMap<QString, QByteArray> windowExport() const
    {
        QMap<QString, QByteArray> files;
        folder.readProject(folder.projectFile(), [&](TLedFactoryList &project) {
            const QString binFolder = TSystemConfigHandler::Instance().GetBinFolder();
            // The folder is created first, so that the export has somewhere to write.
            EXPECT_TRUE(QDir().mkpath(binFolder));
            // The list of removable drives is always empty, so a stick plugged into the test
            // machine plays no part. The window lives inside the callback and is gone before the
            // project it shows.
            TDlgUsbForm window(nullptr, [] { return QList<RemovableDrive>(); });
            window.SetDisplay(project.at(0));
            window.show();
            window.btnExportToLocalClick();
            // The click only starts the export. Files read before the window is idle could be
            // incomplete.
            EXPECT_TRUE(waitUntil("the export to end", [&] { return window.IsIdle(); }));
            files = filesIn(binFolder);
        });
        return files;
    }

    // What the card received from the window's send window.
    QStringList windowSend()
    {
        QStringList requests;
        folder.readProject(folder.projectFile(), [&](TLedFactoryList &project) {
            // The window deletes itself when it closes after a success. The QPointer turns null at
            // that moment, which is the sign of success waited for below.
            QPointer<TDlgSend> window = new TDlgSend;
            window->SetDisplay(project.at(0));
            window->show();
            EXPECT_TRUE(waitUntil("the send window to close itself after a success", [&] { return window.isNull(); }));
            // After a success this deletes a null pointer and does nothing. After a timeout it
            // removes the window that is still open before the project it uses goes away.
            delete window.data();
            requests = card.summaries();
        });
        return requests;
    }

    // Reads the plain files of one folder, without subfolders, into a map from name to content.
    // Comparing two such maps compares the set of names and every byte at once. A folder that does
    // not exist gives an empty map.
    static QMap<QString, QByteArray> filesIn(const QString &folderName)
    {
        QMap<QString, QByteArray> files;
        const QDir folder(folderName);
        for (const QString &name : folder.entryList(QDir::Files))
            files.insert(name, TestSupport::readFile(folder.filePath(name)));
        return files;
    }

    // The card is in the test's own process, so a test can ask it directly what it received.
    SimulatedCard card;
    quint16 port = 0;
    ProgramFolder folder;
    QByteArray projectBytes;
};

// The command line writes to a temporary folder and the window to the bin folder, so neither set
// can hide files missing from the other.
TEST_F(CliAsTheWindow, ExportsTheWindowsFileSet)
{
    QTemporaryDir target;
    const CallResult result = folder.run({"export", folder.projectFile(), "--display", "Front", "--to", target.path()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QMap<QString, QByteArray> written = filesIn(target.path());
    // The map keeps its keys sorted, so the expected names have to be in sorted order too.
    EXPECT_EQ(written.keys(), QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
    EXPECT_EQ(written, windowExport());
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes) << "an export leaves the project as it was";
}

// Sends first by command line and then by window to the same card, and compares both the requests
// and the program file that arrived.
TEST_F(CliAsTheWindow, SendsWhatTheWindowSends)
{
    // The display is given by its number, counted from 1; the export test gives it by name.
    const CallResult result = folder.run({"send", folder.projectFile(), "--display", "1"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList fromCli = card.summaries();
    // Two empty lists would be equal, so the comparison below means something only if the first
    // send reached the card.
    ASSERT_FALSE(fromCli.isEmpty());
    EXPECT_TRUE(fromCli.join(QLatin1Char('|')).contains(QStringLiteral("s_p0.pcf")))
        << fromCli.join(QLatin1Char('|')).toStdString() << result.err.toStdString();
    EXPECT_FALSE(result.err.isEmpty()) << "each step is told on standard error";
    // Copied before the window sends, because that send delivers a file of the same name.
    const QByteArray programFromCli = card.file(QStringLiteral("s_p0.pcf"));
    // Without this the window's list would begin with the requests of the command line.
    card.clearJournal();
    EXPECT_EQ(windowSend(), fromCli);
    EXPECT_EQ(card.file(QStringLiteral("s_p0.pcf")), programFromCli);
}

// Three separate runs, linked only by the project file: send, change the text, send again. The
// second send can carry the new letters only if set-text saved them.
TEST_F(CliAsTheWindow, SetTextThenSendCarriesTheNewText)
{
    ASSERT_EQ(folder.run({"send", folder.projectFile(), "--display", "1"}).status, 0);
    const QByteArray before = card.file(QStringLiteral("p0_r0.acf"));
    // Makes sure that the first send delivered the region, so that the difference checked below is
    // one between two real files.
    ASSERT_FALSE(before.isEmpty());
    card.clearJournal();
    const CallResult edit = folder.run(
        {"set-text", folder.projectFile(), "--display", "1", "--program", "1", "--region", "Price", "--text", "GH IJ KL"});
    ASSERT_EQ(edit.status, 0) << edit.err.toStdString();
    ASSERT_EQ(folder.run({"send", folder.projectFile(), "--display", "1"}).status, 0);
    const QByteArray after = card.file(QStringLiteral("p0_r0.acf"));
    EXPECT_NE(after, before);
    // Old and new text both have three pairs of letters with spaces between, eight characters in
    // all.
    EXPECT_EQ(after.size(), before.size()) << "the same one-page text region, other letters";
}

// The project of the fixture is replaced by one where the first region has text and the second,
// Banner, has none. One empty region is enough to stop the whole export, including the region that
// is complete.
TEST_F(CliAsTheWindow, AnEmptyRegionIsNamedAndNothingSent)
{
    folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
        TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
        addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
        addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner"));
    });
    QTemporaryDir target;
    const CallResult result = folder.run({"export", folder.projectFile(), "--display", "1", "--to", target.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Banner"))) << result.err.toStdString();
    // The target is checked as well as the status, since an export that stopped halfway would also
    // report a failure.
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

// What the window refuses naming the region, the command line refuses alike.
TEST_F(CliAsTheWindow, ATextTooTallToLayOutIsNamedAndNothingGoes)
{
    // A single region whose text is over the height limit, in place of the fixture's project.
    folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
        TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
        addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Tall")).SetRtfText(TestSupport::tallRtf());
    });
    QTemporaryDir target;
    const CallResult exported = folder.run({"export", folder.projectFile(), "--display", "1", "--to", target.path()});
    const CallResult sent = folder.run({"send", folder.projectFile(), "--display", "1"});
    // Export and send have to fail alike: the same status, the region's name and the limit in the
    // message.
    for (const CallResult &result : {exported, sent}) {
        EXPECT_EQ(result.status, 1);
        // The message gives the limit in millions. It is computed from the constant here, so the
        // test follows when the constant changes.
        const QString limit = QString::number(RichTextBudget::MaxHeight / 1'000'000);
        EXPECT_TRUE(result.err.contains(QStringLiteral("/Tall")) && result.err.contains(limit))
            << result.err.toStdString();
    }
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    // The refusal comes before the first request, so the card has nothing in its journal.
    EXPECT_TRUE(card.summaries().isEmpty());
}

// The card is there but does not answer, so the send runs through its retries and then gives up
// with status 1.
TEST_F(CliAsTheWindow, AnUnreachableCardFailsWithTheReason)
{
    card.setSilent(true);
    // Shortens the unit of waiting while this object lives; it has to be made before the run, or
    // the silent card is waited for at full length.
    const CommTest::ScopedTimeUnit shortWaits(CommTest::SilentCardSecondMs);
    const CallResult result = folder.run({"send", folder.projectFile(), "--display", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("127.0.0.1"))) << result.err.toStdString();
    // The first try is no retry and is not looked for. Either language is accepted, because this
    // test selects none.
    for (const int attempt : {2, 3}) {
        EXPECT_TRUE(result.err.contains(QStringLiteral("try %1 of 3").arg(attempt))
                    || result.err.contains(QStringLiteral("第%1次尝试（共3次）").arg(attempt)))
            << "each retry is told: " << result.err.toStdString();
    }
}

// Status 2 stands for a wrong argument, unlike the 1 of the tests above, where the input is
// understood but the work is refused or fails.
TEST_F(CliAsTheWindow, AFolderThatIsNotThereIsBadInput)
{
    const CallResult result =
        folder.run({"export", folder.projectFile(), "--display", "1", "--to", "/nonexistent/stick"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("/nonexistent/stick"))) << result.err.toStdString();
}

// --- card commands: what the project keeps ----------------------------------

// One command given through its window and through the command line, the
// card answering or not.
struct KeptCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char *name;
    CardCommandDialog dialog;
    // Makes the settings in the open window and presses the button that starts the command. It
    // must fit the dialog kind above, as the functions below cast to one concrete class.
    std::function<void(TDlgProtocolBase &)> act;
    // The words that follow the display on the command line, for example brightness and 7.
    QStringList action;
    // Also decides the status expected of the command line: 0 with an answer, 1 without.
    bool cardAnswers;
};

// googletest finds this by argument lookup, so it has to stay in the namespace of KeptCase.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << c.name;
}

// The cast is not checked at run time: a case that pairs a dialog kind with the wrong function has
// undefined behaviour.
template <class Dialog>
Dialog &as(TDlgProtocolBase &dialog)
{
    return static_cast<Dialog &>(dialog);
}

// The buttons are clicked and not just set, because only a click emits clicked and so runs the
// handlers a user would set off. Manual mode is chosen before the value is moved.
void sendBrightness7(TDlgProtocolBase &dialog)
{
    auto &light = as<TDlgProtocolSetLight>(dialog);
    light.optManual->click();
    light.tbLightValue->setValue(7);
    light.btnOK->click();
}

void sendClock(TDlgProtocolBase &dialog)
{
    auto &clock = as<TDlgProtocolSetDateTime>(dialog);
    // The date editor is set to midnight, so that the time of day can come only from the second
    // editor. Together they make 2024-02-29 13:14:15, the moment given to the command line, on a
    // leap day.
    clock.dtDate->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    clock.dtTime->setTime(QTime(13, 14, 15));
    clock.btnOK->click();
}

// Chooses timed switching first, then sets the hours 06:30 and 22:15 that the command line gets as
// text.
void sendTimer(TDlgProtocolBase &dialog)
{
    auto &onOff = as<TDlgProtocolOnOff>(dialog);
    onOff.optAuto->click();
    onOff.tmOn->setTime(QTime(6, 30));
    onOff.tmOff->setTime(QTime(22, 15));
    onOff.btnOK->click();
}

// Switching by hand has a button of its own; btnOK takes no part in it.
void switchOn(TDlgProtocolBase &dialog)
{
    auto &onOff = as<TDlgProtocolOnOff>(dialog);
    onOff.optManual->click();
    onOff.btnOn->click();
}

// Runs one KeptCase by both ways, each starting from the same stored sign. The base constructor
// runs first, so the card's port is known when the project is made anew here.
class CliKeepsAsTheWindow : public CliAsTheWindow, public testing::WithParamInterface<KeptCase>
{
protected:
    CliKeepsAsTheWindow()
    {
        // A sign with timed switching on and values of its own, so that
        // every field a command may change differs from what it will be.
        folder.makeProject(folder.projectFile(), [this](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
            addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("AB")));
            TMonitorInfo &sign = project.at(0)->MonitorInfo();
            TCommunicationParameter &connection = sign.CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            connection.SetDelay(1);
            TDisplayInfo &display = sign.DisplayInfo();
            // Brightness goes from automatic and 3 to 7, the clock from 2012 to 2024, the
            // switching times from 06:00 and 23:00 to 06:30 and 22:15. A field that a command
            // forgot to write therefore shows up.
            display.SetAutoBrightness(1);
            display.SetBrightness(3);
            display.SetCardDateTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(8, 5, 3)));
            display.SetTimedOnEnabled(1);
            display.SetTimedOffEnabled(1);
            display.SetOnTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(6, 0)));
            display.SetOffTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(23, 0)));
        });
        // Both ways must begin with these bytes; signAfterCommandLine puts them back before it
        // runs.
        original = TestSupport::readFile(folder.projectFile());
    }

    // The sign's record after the command went through its window.
    QByteArray signAfterWindow()
    {
        QByteArray record;
        folder.readProject(folder.projectFile(), [&](TLedFactoryList &project) {
            TMonitorInfo &sign = project.at(0)->MonitorInfo();
            const std::unique_ptr<TDlgProtocolBase> dialog = MakeCardCommandDialog(GetParam().dialog, nullptr);
            dialog->Set(sign);
            dialog->show();
            GetParam().act(*dialog);
            // The command goes on after the click, and the sign may still change until the dialog
            // is idle. The record is taken only then, from the sign in memory.
            EXPECT_TRUE(waitUntil("the window's command to end", [&] { return dialog->Idle(); })) << "the window's command ends";
            record = sign.SaveToBytes();
        });
        return record;
    }

    // The sign's record in the project after the command line's command.
    QByteArray signAfterCommandLine(int expectedStatus)
    {
        // Undoes whatever an earlier step left in the project file, so that the order of the two
        // ways does not matter.
        TestSupport::writeFile(folder.projectFile(), original);
        const CallResult result =
            folder.run(QStringList{"card", folder.projectFile(), "--display", "1"} + GetParam().action);
        EXPECT_EQ(result.status, expectedStatus) << result.err.toStdString();
        QByteArray record;
        // The command line works on the file, so its result is read back from there and not from
        // an object in memory.
        folder.readProject(folder.projectFile(),
                           [&](TLedFactoryList &project) { record = project.at(0)->MonitorInfo().SaveToBytes(); });
        return record;
    }

    QByteArray original;
};

// Compares the whole saved record and not chosen fields, so a field changed by one way alone also
// fails the test. What is kept after a failed command is compared just as after a successful one.
TEST_P(CliKeepsAsTheWindow, TheSignRecordIsTheWindowsByteForByte)
{
    card.setSilent(!GetParam().cardAnswers);
    // A silent card is waited for with the short unit. An answering one gets real seconds, so that
    // a slow test machine doesn't run into a timeout.
    const CommTest::ScopedTimeUnit waits(GetParam().cardAnswers ? CommTest::RealSecondMs
                                                                : CommTest::SilentCardSecondMs);
    const QByteArray fromWindow = signAfterWindow();
    const QByteArray fromCommandLine = signAfterCommandLine(GetParam().cardAnswers ? 0 : 1);
    // Two empty records would be equal and prove nothing.
    ASSERT_FALSE(fromWindow.isEmpty());
    EXPECT_EQ(fromCommandLine, fromWindow);
}

// Each command comes twice, with the card answering and silent. The failed timer case also writes
// its times as 6:30 and 22:15:00, which must be read as the same times as 06:30 and 22:15.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliKeepsAsTheWindow,
    testing::Values(
        KeptCase{"BrightnessSent", CardCommandDialog::SetLight, sendBrightness7, {"brightness", "7"}, true},
        // A setting the card did not take stays pending for the USB export.
        KeptCase{"BrightnessFailed", CardCommandDialog::SetLight, sendBrightness7, {"brightness", "7"}, false},
        KeptCase{"ClockSent", CardCommandDialog::SetDateTime, sendClock, {"clock", "--time", "2024-02-29T13:14:15"},
                 true},
        KeptCase{"ClockFailed", CardCommandDialog::SetDateTime, sendClock, {"clock", "--time", "2024-02-29T13:14:15"},
                 false},
        KeptCase{"TimerSent", CardCommandDialog::OnOff, sendTimer, {"timer", "06:30", "22:15"}, true},
        KeptCase{"TimerFailed", CardCommandDialog::OnOff, sendTimer, {"timer", "6:30", "22:15:00"}, false},
        // Switching by hand ends the timed switching.
        KeptCase{"ScreenOn", CardCommandDialog::OnOff, switchOn, {"on"}, true},
        KeptCase{"ScreenOnFailed", CardCommandDialog::OnOff, switchOn, {"on"}, false}),
    [](const testing::TestParamInfo<KeptCase> &info) { return std::string(info.param.name); });

// A query only reads from the card, so even after a success the project file has to be the same
// byte for byte.
TEST_F(CliAsTheWindow, AQueryLeavesTheProjectAsItWas)
{
    const CallResult result = folder.run({"card", folder.projectFile(), "--display", "1", "query"});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes);
}

// A journal on the target that no export wrote stops the export before
// anything is touched, in the chosen language.
TEST_F(CliAsTheWindow, AnUnknownJournalIsLeftAndTheExportRefusedInEachLanguage)
{
    // The number is the position in the language list written below, counted from 1; the text is
    // the expected message, where %1 takes the path of the journal.
    const struct
    {
        int languageIndex;
        QString told;
    } languages[] = {
        {1, QStringLiteral("U盘上的导出记录“%1”不是本程序写的：它已原样保留")},
        {2, QStringLiteral("The USB disk holds an export journal “%1” that this program did not write: it was left as it is")},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.languageIndex);
        // Written anew in every round. The run that follows picks up the selected language from
        // this file.
        TestSupport::writeFile(QDir(folder.path()).filePath(QStringLiteral("Languages/Languages.ini")),
                               "[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n[Selected]\r\nIndex="
                                   + QByteArray::number(language.languageIndex) + "\r\n");
        QTemporaryDir media;
        // The target is a folder inside the temporary one, so that there is a place beside it for
        // a file the export must not reach.
        const QDir stick(QDir(media.path()).filePath(QStringLiteral("stick")));
        ASSERT_TRUE(stick.mkpath(QStringLiteral(".")));
        const QString victim = QDir(media.path()).filePath(QStringLiteral("victim.txt"));
        TestSupport::writeFile(victim, "beside the stick");
        // The remove line names ../victim.txt with the slash written as %2F, which from the target
        // leads to the file beside it. Carrying out the journal would delete that file, so its
        // survival shows that the lines were not followed.
        const QByteArray journal = "QVSET 1\nstate committing\nremove ..%2Fvictim.txt\n";
        TestSupport::writeFile(stick.filePath(QStringLiteral("~QVSET.JNL")), journal);

        const CallResult result =
            folder.run({"export", folder.projectFile(), "--display", "Front", "--to", stick.path()});

        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(language.told.arg(stick.filePath(QStringLiteral("~QVSET.JNL")))))
            << result.err.toStdString();
        EXPECT_EQ(TestSupport::readFile(victim), "beside the stick");
        // The journal is still the only file, with its old content: nothing was exported and
        // nothing was cleared away.
        EXPECT_EQ(filesIn(stick.path()), (QMap<QString, QByteArray>{{QStringLiteral("~QVSET.JNL"), journal}}));
    }
}

} // namespace
