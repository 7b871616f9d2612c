// What the command line says is in the run's language; what it prints for a
// script (list --json) is the same in every language.
#include "CliTestSupport.h"

#include "uFlashTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace CliTest;

namespace {

class CliTexts : public testing::Test
{
protected:
    // Saves one sign whose three regions fill its 128 LEDs: 64 + 32 + 32. The tests look for these
    // names, texts and positions in what list prints, so a change here has to be carried into
    // them.
    CliTexts()
    {
        folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
            addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Price"))
                .SetRtfText(redTextRtf(QStringLiteral("9.99")));
            addRegion<TFlashTextRegionInfo>(program, 64, 32, QStringLiteral("Banner")).SetText(QStringLiteral("OPEN"));
            addRegion<TClockRegionInfo>(program, 96, 32, QStringLiteral("Clock"));
            // addDisplay returns the program, so the sign's connection is reached through the
            // project's first display.
            TCommunicationParameter &connection = project.at(0)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(9520);
        });
    }

    // Selects the language by rewriting Languages.ini, then lists the saved project. It uses
    // EXPECT because ASSERT cannot leave a function that returns a value; output that does not
    // parse gives an empty object and a failed test.
    QJsonObject listJson(const char *language)
    {
        folder.selectLanguage(language);
        const CallResult result = folder.run({"list", folder.projectFile(), "--json"});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    }

    ProgramFolder folder;
};

TEST_F(CliTexts, TheJsonListIsTheSameInEveryLanguageWithCodesAndTexts)
{
    const QJsonObject english = listJson("en.xml");
    // Compares the whole object, so a translated value or a key found in just one language fails.
    EXPECT_EQ(listJson("zh-CN.xml"), english);

    EXPECT_EQ(english[QStringLiteral("version")].toInt(), 2);
    const QJsonObject front = english[QStringLiteral("displays")].toArray().at(0).toObject();
    EXPECT_EQ(front[QStringLiteral("colors")].toString(), QStringLiteral("single-color"));
    EXPECT_EQ(front[QStringLiteral("connection")].toObject()[QStringLiteral("kind")].toString(), QStringLiteral("network"));
    const QJsonArray regions =
        front[QStringLiteral("programs")].toArray().at(0).toObject()[QStringLiteral("regions")].toArray();
    // Must stop the test on a mismatch, as the loop below uses the region's index in a table of
    // three rows.
    ASSERT_EQ(regions.size(), 3);
    const struct
    {
        const char *kind;
        // Undefined is what a missing key yields, so the clock must have no "text" at all; an
        // empty string or a null would not match.
        QJsonValue text;
    } expected[] = {{"text", QStringLiteral("9.99")}, {"flash-text", QStringLiteral("OPEN")}, {"clock", QJsonValue::Undefined}};
    for (int i = 0; i < regions.size(); ++i) {
        // Has to be const: on a changeable object, operator[] inserts a null for a missing key,
        // and the clock's text would no longer be Undefined.
        const QJsonObject region = regions.at(i).toObject();
        EXPECT_EQ(region[QStringLiteral("kind")].toString(), QString::fromLatin1(expected[i].kind)) << i;
        EXPECT_EQ(region[QStringLiteral("text")], expected[i].text) << i;
    }
}

TEST_F(CliTexts, TheTextListIsInTheRunsLanguage)
{
    const struct
    {
        const char *language;
        // Pieces that must all appear. The 64,0 is the banner's x and y from the fixture.
        QStringList said;
        // The other language's word for the connection, which catches a list that mixes the two.
        QString notSaid;
    } cases[] = {
        {"en.xml", {"network 127.0.0.1:9520", "[flash-text, 64,0", "[clock,"}, QStringLiteral("网络")},
        {"zh-CN.xml", {"网络 127.0.0.1:9520", "[炫动字, 64,0", "[时钟,"}, QStringLiteral("network")},
    };
    for (const auto &c : cases) {
        // Written before each run; the project stays the same, so the words are all that can
        // differ.
        folder.selectLanguage(c.language);
        const CallResult result = folder.run({"list", folder.projectFile()});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        for (const QString &said : c.said)
            EXPECT_TRUE(result.out.contains(said)) << c.language << ": " << result.out.toStdString();
        EXPECT_FALSE(result.out.contains(c.notSaid)) << c.language << ": " << result.out.toStdString();
    }
}

// An export to a folder says where it wrote, not that a USB disk was written.
TEST_F(CliTexts, AnExportNamesTheFolderItWroteTo)
{
    folder.selectLanguage("en.xml");
    QTemporaryDir target;
    const CallResult result = folder.run({"export", folder.projectFile(), "--display", "1", "--to", target.path()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // The report is looked for in the error stream even though the export succeeded; standard
    // output is not examined here.
    EXPECT_TRUE(result.err.contains(QStringLiteral("were written to the folder “%1”").arg(target.path())))
        << result.err.toStdString();
    EXPECT_FALSE(result.err.contains(QStringLiteral("USB"))) << result.err.toStdString();
}

// These texts were missing from the language files: English runs said them in Chinese.
TEST_F(CliTexts, RefusalsOfAnExportAreInEnglish)
{
    folder.selectLanguage("en.xml");
    // Saves over the fixture's project, whose banner had a text. This one gets none, while the
    // text beside it is filled, so the banner alone is at fault.
    folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
        TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
        addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
        addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner"));
    });
    QTemporaryDir target;
    const CallResult empty = folder.run({"export", folder.projectFile(), "--display", "1", "--to", target.path()});
    EXPECT_EQ(empty.status, 1);
    // Checked in two pieces because the path before the region's name is left open. The closing
    // quote and full stop right after "Banner" show that no further region follows it.
    EXPECT_TRUE(empty.err.contains(QStringLiteral("These regions have no content: “"))) << empty.err.toStdString();
    EXPECT_TRUE(empty.err.contains(QStringLiteral("/Banner”."))) << empty.err.toStdString();
    const CallResult noFolder = folder.run({"export", folder.projectFile(), "--display", "1", "--to", "/nonexistent/stick"});
    // The banner is still empty, yet the answer is about the folder and the status is 2, not 1:
    // the target is checked before the contents.
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_TRUE(noFolder.err.contains(QStringLiteral("There is no folder “/nonexistent/stick”"))) << noFolder.err.toStdString();
}

} // namespace

namespace {

// Terminal columns: Chinese characters take two.
int columnsOf(const QString &line)
{
    int columns = 0;
    for (const QChar c : line)
        columns += c.unicode() >= 0x2E80 ? 2 : 1;
    return columns;
}

// The usage says what each command does in the run's language, in lines a
// terminal shows whole; the words to type are the same in both.
TEST(CliHelp, IsInTheRunsLanguageInLinesOfATerminal)
{
    const struct
    {
        const char *language;
        QString said;
    } cases[] = {
        {"en.xml", QStringLiteral("one display at a time to each card")},
        {"zh-CN.xml", QStringLiteral("同一控制卡上的显示屏依次发送")},
    };
    ProgramFolder folder;
    for (const auto &c : cases) {
        folder.selectLanguage(c.language);
        const CallResult result = folder.run({"help", "send"});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("quorvel-cli send [PROJECT] (--display D)... | --all [--json]")))
            << result.out.toStdString();
        // A sentence may break across lines: compare without them.
        QString joined = result.out;
        // A break followed by the two-space indent becomes one space, which restores an English
        // sentence; breaks without the indent are then dropped.
        joined.replace(QStringLiteral("\n  "), QStringLiteral(" ")).remove(QLatin1Char('\n'));
        // The order matters. English has to match with its spaces in place; if that fails,
        // remove() strips the spaces from joined itself, including those put in where a Chinese
        // sentence was broken, and the search is repeated.
        EXPECT_TRUE(joined.contains(c.said) || joined.remove(QLatin1Char(' ')).contains(c.said))
            << c.language << ": " << result.out.toStdString();
        // At most 80 columns, which is 40 Chinese characters, measured on the output as printed
        // and not on the joined text.
        for (const QString &line : result.out.split(QLatin1Char('\n')))
            EXPECT_LE(columnsOf(line), 80) << c.language << ": " << line.toStdString();
    }
}

} // namespace
