/*
 * Runs command lines through a ProgramFolder and checks the exit status, the words printed, the
 * bytes of the project file and, for card actions, the requests a SimulatedCard took down. Tables
 * of cases feed the parameterized suites, and a row's name becomes its test's name. CliProject
 * writes a project of three displays and keeps its bytes, so that a refused call can be held
 * against them; CliRefusal runs its table on that same fixture. CliCard writes a project of one
 * display that points at the simulated card, so the card has to be listening before the project is
 * written.
 */
#include "CliTestSupport.h"

#include "SimulatedCard.h"
#include "uFlashTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>
#include <QTextCursor>

#include "RtfReader.h"

using namespace CliTest;

namespace {

// --- the words of a call ----------------------------------------------------

struct UsageCase
{
    // Turned into the test's name by the lambda that ends the table, so it must be unique there
    // and made of letters, digits or underscores, or googletest rejects the suite.
    const char *name;
    QStringList arguments;
    int status;
    // Looked for in standard output and standard error joined together, so a row does not settle
    // which of the two carries the words.
    const char *said;
};

class CliUsage : public testing::TestWithParam<UsageCase>
{
};

// The phrase matters as much as the status: a project that does not exist also ends with 2, and
// names like a.qvp are never created here. Without the phrase, a row could pass although its own
// mistake went unnoticed.
TEST_P(CliUsage, EndsWithTheStatusAndSaysWhy)
{
    const ProgramFolder folder;
    const CallResult result = folder.run(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.err.toStdString();
    EXPECT_TRUE((result.out + result.err).contains(QString::fromUtf8(GetParam().said))) << (result.out + result.err).toStdString();
}

// Rows sit just past a limit where there is one: brightness 16 against 0 to 15, the hour 25 in a
// timer. Two rows mark how --display differs by command: check refuses a second one even if it
// names another display, while send refuses only the same display named twice. HelpOfOneCommand is
// the row that must succeed, with status 0.
INSTANTIATE_TEST_SUITE_P(
    EveryMistake, CliUsage,
    testing::Values(
        UsageCase{"NoArguments", {}, 2, "quorvel-cli send"},
        UsageCase{"HelpOfOneCommand", {"set-text", "--help"}, 0, "--text-file"},
        UsageCase{"UnknownCommand", {"frobnicate"}, 2, "unknown command"},
        UsageCase{"SendWithoutDisplay", {"send"}, 2, "send needs --display"},
        UsageCase{"ExportWithoutFolder", {"export", "--display", "1"}, 2, "--to FOLDER"},
        UsageCase{"OptionOfAnotherCommand", {"list", "--display", "1"}, 2, "list takes no option --display"},
        UsageCase{"CardWithoutAction", {"card", "--display", "1"}, 2, "card needs an action"},
        UsageCase{"BrightnessTooHigh", {"card", "--display", "1", "brightness", "16"}, 2, "0 to 15"},
        UsageCase{"TimeWithoutClock", {"card", "--display", "1", "on", "--time", "2024-01-02T03:04:05"}, 2,
                  "--time goes with the clock"},
        UsageCase{"BadTime", {"card", "--display", "1", "clock", "--time", "yesterday"}, 2, "YYYY-MM-DDTHH:MM:SS"},
        UsageCase{"TwoTextSources", {"set-text", "--display", "1", "--program", "1", "--region", "1", "--text", "a",
                                     "--rtf", "b.rtf"}, 2, "exactly one of"},
        UsageCase{"TwoProjects", {"list", "a.qvp", "b.qvp"}, 2, "only one project"},
        UsageCase{"TwoCardActions", {"card", "--display", "1", "on", "off"}, 2, "\"off\" is one too many"},
        UsageCase{"TwoProjectsForCard", {"card", "a.qvp", "--display", "1", "on", "b.qvp"}, 2, "only one project"},
        UsageCase{"TimerWithoutOffTime", {"card", "--display", "1", "timer", "06:30"}, 2, "timer needs"},
        UsageCase{"TimerAtNoTimeOfDay", {"card", "--display", "1", "timer", "06:30", "25:00"}, 2, "HH:MM"},
        UsageCase{"CheckWithoutDisplay", {"check", "--json"}, 2, "check needs --display"},
        UsageCase{"SeveralDisplaysOutsideASend", {"check", "--display", "1", "--display", "2"}, 2,
                  "--display is given twice"},
        UsageCase{"OneDisplayTwiceInASend", {"send", "--display", "1", "--display", "1"}, 2,
                  "--display 1 is given twice"},
        UsageCase{"AllAndADisplay", {"send", "--all", "--display", "1"}, 2, "--all or --display, not both"},
        UsageCase{"AllOutsideASend", {"export", "--all", "--to", "x"}, 2, "export takes no option --all"},
        UsageCase{"JsonOfSetText", {"set-text", "--json"}, 2, "set-text takes no option --json"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

// --- list -------------------------------------------------------------------

class CliProject : public testing::Test
{
protected:
    // Display 1 is Front, with the text region Price on the left 64 columns and the flash text
    // Banner on the right 64. Display 2 is Back with a Clock region, and display 3 is a second
    // Back. Tests address these by number as well as by name, so changing the order or adding a
    // display in front breaks them.
    CliProject()
    {
        folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
            TProgramInfo &first = addDisplay(project, QStringLiteral("Front"), 128, 32);
            addRegion<TTextRegionInfo>(first, 0, 64, QStringLiteral("Price")).SetRtfText(redTextRtf(QStringLiteral("9.99")));
            addRegion<TFlashTextRegionInfo>(first, 64, 64, QStringLiteral("Banner")).SetText(QStringLiteral("OPEN"));
            TProgramInfo &second = addDisplay(project, QStringLiteral("Back"), 64, 16);
            addRegion<TClockRegionInfo>(second, 0, 64, QStringLiteral("Clock"));
            // Shares its name with display 2 on purpose: "--display Back" is then ambiguous, while
            // the numbers 2 and 3 still pick one each.
            addDisplay(project, QStringLiteral("Back"), 64, 16);
        });
        // Read only after makeProject has written the file; these bytes are what a refused call
        // must leave behind.
        projectBytes = TestSupport::readFile(folder.projectFile());
        // Lets a call that names no project find this one, which the card rows of CliRefusal rely
        // on, since run() adds no project for card.
        folder.withModel([this](TSystemConfigHandler &store) { store.SetLastProjectFileName(folder.projectFile()); });
        // Two rows of two cells each, the smallest input that is plainly a table and not just text
        // with breaks.
        TestSupport::writeFile(folder.path() + QStringLiteral("/table.rtf"),
                               "{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}\\f0\\fs24"
                               "\\trowd\\cellx1000\\cellx2000 Apples\\cell 9.99\\cell\\row"
                               "\\trowd\\cellx1000\\cellx2000 Pears\\cell 4.50\\cell\\row}");
        // White space only, yet not a file of zero length, so a check of the file's size would not
        // be enough to find it empty.
        TestSupport::writeFile(folder.path() + QStringLiteral("/blank.txt"), " \t\n");
        // The tests look for English phrases in the messages, so the language is set and not left
        // to a default.
        folder.selectLanguage("en.xml");
    }

    // The project is named, but for card, which takes the last one; "{folder}"
    // stands for the program folder.
    CallResult run(QStringList arguments) const
    {
        // Index 1 is the place right after the command: {"list", "--json"} becomes {"list",
        // project, "--json"}. The list must hold at least the command, because first() needs an
        // element.
        if (arguments.first() != QLatin1String("card"))
            arguments.insert(1, folder.projectFile());
        // Rows of a table are built before any fixture exists, so they cannot know the folder's
        // path and carry a placeholder that is filled in here.
        for (QString &word : arguments)
            word.replace(QStringLiteral("{folder}"), folder.path());
        return folder.run(arguments);
    }

    ProgramFolder folder;
    // The project file as the constructor left it, compared byte for byte after a call that must
    // not save.
    QByteArray projectBytes;
};

TEST_F(CliProject, ListsDisplaysProgramsAndRegionsAsJson)
{
    const CallResult result = run({"list", "--json"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8()).object();
    const QJsonArray displays = json[QStringLiteral("displays")].toArray();
    ASSERT_EQ(displays.size(), 3);
    const QJsonObject front = displays.at(0).toObject();
    EXPECT_EQ(front[QStringLiteral("name")].toString(), QStringLiteral("Front"));
    EXPECT_EQ(front[QStringLiteral("width")].toInt(), 128);
    EXPECT_EQ(front[QStringLiteral("cardModel")].toString(), QStringLiteral("M8"));
    const QJsonArray regions =
        front[QStringLiteral("programs")].toArray().at(0).toObject()[QStringLiteral("regions")].toArray();
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions.at(1).toObject()[QStringLiteral("kind")].toString(), QStringLiteral("flash-text"));
    // Banner starts at x 64, where the 64 columns of Price end, so this shows that a region's own
    // position is reported and not just its size.
    EXPECT_EQ(regions.at(1).toObject()[QStringLiteral("rect")].toObject()[QStringLiteral("x")].toInt(), 64);
}

// The numbers printed are the ones the options take: "2. Banner" is what "--region 2" picks in the
// set-text tests.
TEST_F(CliProject, ListsAsText)
{
    const CallResult result = run({"list"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("1. Front  [M8, 128 x 32")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("2. Banner  [flash-text, 64,0 64 x 32]")));
}

TEST_F(CliProject, WithoutAProjectTakesTheOneTheWindowOpenedLast)
{
    // Goes to folder.run directly, because the fixture's run() would put the project into the call
    // and the fallback would never be tried.
    const CallResult result = folder.run({"list"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("Front")));
}

TEST_F(CliProject, AMissingProjectIsBadInputNamingIt)
{
    // Also bypasses run(), which would add the existing project as a second one and have the call
    // refused for that reason instead.
    const CallResult result = folder.run({"list", folder.projectFile(QStringLiteral("Gone.qvp"))});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Gone.qvp"))) << result.err.toStdString();
}

// --- set-text ----------------------------------------------------------------

QString regionText(const TRegionInfo &region)
{
    // Flash text is kept as plain text and can be returned as it is; a text region keeps RTF,
    // which has to be read into a document first.
    if (const auto *flash = dynamic_cast<const TFlashTextRegionInfo *>(&region))
        return flash->Text();
    QTextDocument document;
    // The cast is unchecked, so a caller may pass only a flash text or a text region; a clock
    // region would make it undefined behaviour. Paragraphs of the RTF come back from toPlainText()
    // separated by "\n".
    RtfReader::readText(static_cast<const TTextRegionInfo &>(region).Rtf(), document);
    return document.toPlainText();
}

// Replaces a red "9.99" by a text of two lines and reads the saved project back, so it covers both
// the formatting and the save. The second line is checked too, as a new paragraph could otherwise
// fall back to default formatting.
TEST_F(CliProject, SetTextKeepsTheFormatOfTheFirstCharacter)
{
    const CallResult result = run({"set-text", "--display", "Front", "--program", "1", "--region", "Price", "--text",
                                   "12.50\nper kg"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    folder.readProject(folder.projectFile(), [](TLedFactoryList &project) {
        // Region 0 of display 1 is Price, which the fixture created as a text region; the
        // unchecked cast depends on that.
        const auto &region = static_cast<const TTextRegionInfo &>(*project.at(0)->Programs().at(0)->Regions().at(0));
        QTextDocument document;
        RtfReader::readText(region.Rtf(), document);
        EXPECT_EQ(document.toPlainText(), QStringLiteral("12.50\nper kg"));
        // In "12.50\nper kg" the break is character 5, so 0 is the "1" that opens the first line
        // and 8 is the "r" of "per" in the second.
        for (const int position : {0, 8}) {
            QTextCursor cursor(&document);
            // charFormat() gives the format of the character before the cursor, so the cursor
            // stands one further: at 1 to read character 0, at 9 to read character 8.
            cursor.setPosition(position + 1);
            EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0)) << position;
            EXPECT_EQ(cursor.charFormat().fontPointSize(), 12) << position;
        }
    });
}

TEST_F(CliProject, SetTextOfAFlashTextRegionFromAFile)
{
    const QString textFile = folder.path() + QStringLiteral("/banner.txt");
    // The line break at the end must not count as a second line, which flash text refuses, nor end
    // up in the region: the text read back has none. The characters outside ASCII show that the
    // file is taken as UTF-8.
    TestSupport::writeFile(textFile, QStringLiteral("今日特价\n").toUtf8());
    const CallResult result = run({"set-text", "--display", "1", "--program", "1", "--region", "2", "--text-file", textFile});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    folder.readProject(folder.projectFile(), [](TLedFactoryList &project) {
        EXPECT_EQ(regionText(*project.at(0)->Programs().at(0)->Regions().at(1)), QStringLiteral("今日特价"));
    });
}

// A row's arguments pass through CliProject::run, so they leave the project out and may use
// "{folder}".
struct RefusalCase
{
    const char *name;
    QStringList arguments;
    int status;
    // Looked for in standard error alone, unlike the phrase of a UsageCase.
    const char *said;
};

// Takes the parameter through WithParamInterface because CliProject already is a testing::Test;
// TestWithParam would bring in that base a second time.
class CliRefusal : public CliProject, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(CliRefusal, LeavesTheProjectAsItWas)
{
    const CallResult result = run(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().said))) << result.err.toStdString();
    // Comparing bytes also catches a save that changes nothing a reader of the regions would
    // notice.
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes);
}

// A display that cannot be settled is answered with the numbered list of displays: an unknown
// name, a name that fits both 2 and 3, and the number 4 where there are three. For a region the
// answer names the region or lists the choices. The same goes for content: two lines are refused
// for Banner, though a text region accepts them.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CliRefusal,
    testing::Values(
        RefusalCase{"UnknownDisplayListsTheDisplays",
                    {"set-text", "--display", "Side", "--program", "1", "--region", "1", "--text", "x"}, 2,
                    "  1. Front\n  2. Back\n  3. Back"},
        RefusalCase{"AmbiguousDisplay", {"card", "--display", "Back", "on"}, 2, "  3. Back"},
        RefusalCase{"DisplayNumberOutOfRange", {"card", "--display", "4", "on"}, 2, "  1. Front"},
        RefusalCase{"UnknownRegion", {"set-text", "--display", "1", "--program", "1", "--region", "Total", "--text", "x"},
                    2, "  2. Banner"},
        RefusalCase{"RegionWithoutText", {"set-text", "--display", "2", "--program", "1", "--region", "Clock", "--text", "x"},
                    2, "Clock"},
        RefusalCase{"RtfForFlashText", {"set-text", "--display", "1", "--program", "1", "--region", "2", "--rtf", "x.rtf"},
                    2, "Banner"},
        RefusalCase{"TwoLinesForFlashText",
                    {"set-text", "--display", "1", "--program", "1", "--region", "2", "--text", "a\nb"}, 2, "Banner"},
        RefusalCase{"MissingTextFile",
                    {"set-text", "--display", "1", "--program", "1", "--region", "1", "--text-file", "/nonexistent/t.txt"},
                    2, "/nonexistent/t.txt"},
        RefusalCase{"FileThatIsNoRtf",
                    {"set-text", "--display", "1", "--program", "1", "--region", "1", "--rtf", "/proc/self/cmdline"}, 2,
                    ""},
        // A text region draws one line: a table would leave its pages dark.
        RefusalCase{"TableForTextRegion",
                    {"set-text", "--display", "1", "--program", "1", "--region", "Price", "--rtf", "{folder}/table.rtf"},
                    2, "put tables in a picture-and-text region"},
        // The next send would refuse the region as empty.
        RefusalCase{"EmptyText", {"set-text", "--display", "1", "--program", "1", "--region", "Price", "--text", ""}, 2,
                    "“Price” is empty"},
        RefusalCase{"BlankTextFile",
                    {"set-text", "--display", "1", "--program", "1", "--region", "Price", "--text-file",
                     "{folder}/blank.txt"},
                    2, "“Price” is empty"},
        RefusalCase{"EmptyFlashText",
                    {"set-text", "--display", "1", "--program", "1", "--region", "Banner", "--text", ""}, 2,
                    "“Banner” is empty"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A text the region could not lay out at its width is refused before it is
// saved, as the window's editor refuses it: plain text and RTF alike.
TEST_F(CliProject, SetTextBeyondWhatTheRegionLaysOutIsRefused)
{
    const QString words = folder.path() + QStringLiteral("/words.rtf");
    // RTF counts font size in half points, so \fs3000 is 1500 points. Six thousand short words at
    // that size are far fewer characters than the plain text case holds, so here it is the size of
    // the letters that makes the layout too large.
    TestSupport::writeFile(words, "{\\rtf1\\ansi\\fs3000 " + QByteArray("x ").repeated(6'000) + "}");
    // The two cases reach different limits and must say so in different words: one by the number
    // of letters, the other by the area they cover.
    const struct
    {
        const char *name;
        QStringList text;
        QString said;
    } cases[] = {
        {"a run of letters", {QStringLiteral("--text"), QString(300'000, QLatin1Char('x'))},
         QStringLiteral("too long to lay out")},
        {"words at the largest size", {QStringLiteral("--rtf"), words}, QStringLiteral("6 million pixels")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CallResult result =
            run(QStringList{"set-text", "--display", "1", "--program", "1", "--region", "Price"} + c.text);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains(c.said)) << result.err.toStdString();
        // Checked in each round, which also means the second case starts from the same project as
        // the first.
        EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes);
    }
}

// A text region shows one line: breaks are taken, and the user told they
// show as spaces; a one-line text is taken without a word.
TEST_F(CliProject, LineBreaksForATextRegionAreToldToShowAsSpaces)
{
    // Two paragraphs and no table, so this RTF is accepted where table.rtf is refused.
    TestSupport::writeFile(folder.path() + QStringLiteral("/two.rtf"),
                           "{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}\\f0\\fs24 Apples\\par Pears\\par}");
    const QStringList price = {"set-text", "--display", "1", "--program", "1", "--region", "Price"};
    const struct
    {
        QStringList source;
        bool told;
    } cases[] = {
        {{"--text", "12.50\nper kg"}, true},
        {{"--rtf", "{folder}/two.rtf"}, true},
        {{"--text", "12.50 per kg"}, false},
    };
    // The calls run on one project, each replacing the text the last one saved. The third comes
    // after a text with breaks, so its silence shows that the notice depends on the new text and
    // not on the one it replaces.
    for (const auto &c : cases) {
        const CallResult result = run(price + c.source);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        // Compares presence with the expected value, so an unwanted notice fails the test just as
        // a missing one does.
        EXPECT_EQ(result.err.contains(QStringLiteral("line breaks show as spaces")), c.told)
            << c.source.join(' ').toStdString() << ": " << result.err.toStdString();
    }
}

// --- card --------------------------------------------------------------------

class CliCard : public testing::Test
{
protected:
    // Stores no last project and selects no language: a test that leaves the project out has to
    // call SetLastProjectFileName itself, and none of the tests here looks for the wording of a
    // message.
    CliCard()
    {
        // The port is known only once the card listens, and the project has to contain it, so this
        // comes before makeProject.
        const quint16 port = card.startUdp();
        folder.makeProject(folder.projectFile(), [port](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
            addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("AB")));
            TCommunicationParameter &connection = project.at(0)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            connection.SetDelay(1);
        });
    }

    SimulatedCard card;
    ProgramFolder folder;
};

struct CardCase
{
    const char *name;
    QStringList action;
    // Part of what the card heard, matched against its request summaries joined by "|", so it may
    // stand in whichever request carries it.
    const char *request;
};

class CliCardCommand : public CliCard, public testing::WithParamInterface<CardCase>
{
};

TEST_P(CliCardCommand, SendsTheCommandOfTheWindowsDialog)
{
    // The call below names no project, so the one to use is stored first.
    folder.withModel([&](TSystemConfigHandler &store) { store.SetLastProjectFileName(folder.projectFile()); });
    const CallResult result = folder.run(QStringList{"card", "--display", "Front"} + GetParam().action);
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList requests = card.summaries();
    // Separates a card that heard nothing from one that heard the wrong request.
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.join(QLatin1Char('|')).contains(QString::fromUtf8(GetParam().request)))
        << requests.join(QLatin1Char('|')).toStdString();
}

// The clock row passes a fixed time, as the current one could not be compared. It is a leap day,
// and 2024-02-29 goes out as D2024-2-29-4: no leading zeros, and the weekday last, with 4 for a
// Thursday.
INSTANTIATE_TEST_SUITE_P(
    EveryAction, CliCardCommand,
    testing::Values(CardCase{"On", {"on"}, "50 S1"}, CardCase{"Off", {"off"}, "50 S0"},
                    CardCase{"Brightness", {"brightness", "7"}, "L7,"},
                    CardCase{"Clock", {"clock", "--time", "2024-02-29T13:14:15"}, "50 D2024-2-29-4,T13:14:15,"},
                    CardCase{"Query", {"query"}, "54 P,V,D"}),
    [](const testing::TestParamInfo<CardCase> &info) { return std::string(info.param.name); });

// The project may stand before or after the action, as its help shows.
TEST_F(CliCard, TakesTheProjectItIsGiven)
{
    const QString project = folder.projectFile();
    // In the second call the project follows the value of brightness, so the parser has to take 4
    // as the level and the next word as the project, not as one word too many. No last project is
    // stored here, so the path in the call is the only source.
    for (const QStringList &words : {QStringList{"card", project, "--display", "1", "query"},
                                     QStringList{"card", "--display", "1", "brightness", "4", project}}) {
        // Without this, the second call would pass on the requests the first one left in the
        // journal.
        card.clearJournal();
        const CallResult result = folder.run(words);
        EXPECT_EQ(result.status, 0) << words.join(' ').toStdString() << ": " << result.err.toStdString();
        EXPECT_FALSE(card.summaries().isEmpty()) << words.join(' ').toStdString();
    }
}

TEST_F(CliCard, AnUnreachableCardFails)
{
    folder.withModel([&](TSystemConfigHandler &store) { store.SetLastProjectFileName(folder.projectFile()); });
    card.setSilent(true);
    // Has to exist before the call and stay alive through it, so that waiting for a card that
    // never answers stays short.
    const CommTest::ScopedTimeUnit shortWaits(CommTest::SilentCardSecondMs);
    const CallResult result = folder.run({"card", "--display", "1", "off"});
    // Status 1 and not 2: the call itself was right, and the work failed.
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(result.err.isEmpty());
}

} // namespace
