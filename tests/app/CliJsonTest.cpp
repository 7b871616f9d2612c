// What send, card and export print with --json: one object a script parses,
// whose keys and codes are the same in every language.
#include "CliTestSupport.h"

#include "SimulatedCard.h"
#include "uFlashTextRegionInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace CliTest;

namespace {

// The card listens before the project is made, because makeProject() writes its port into the
// connection. The initialiser of port has run by then, so the constructor's value stays. A test
// may call makeProject() again to replace the project while card and port remain.
class CliJson : public testing::Test
{
protected:
    CliJson()
    {
        port = card.startUdp();
        makeProject(QStringLiteral("AB"));
    }

    // An empty banner gives a project that the checks before sending or exporting refuse with
    // "empty-regions"; with text such as "AB" it passes.
    void makeProject(const QString &banner)
    {
        folder.makeProject(folder.projectFile(), [&](TLedFactoryList &project) {
            // Stands first only so that "Front" is the second display: its number differs from its
            // index, 1, and a mix-up of the two would show in expectOutcome().
            addDisplay(project, QStringLiteral("Back"));
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
            addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("12")));
            addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner")).SetText(banner);
            TCommunicationParameter &connection = project.at(1)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            connection.SetDelay(1);
        });
    }

    // Standard output of the call as one JSON object: nothing else is on it.
    QJsonObject call(const QStringList &words, int status)
    {
        QStringList arguments = words;
        // The project follows the first word, whatever comes after it: {"card", "query"} becomes
        // card, project, query, and {"export", "--to", folder} becomes export, project, --to,
        // folder.
        arguments.insert(1, folder.projectFile());
        arguments << QStringLiteral("--display") << QStringLiteral("Front") << QStringLiteral("--json");
        const CallResult result = folder.run(arguments);
        EXPECT_EQ(result.status, status) << result.err.toStdString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        // Text after the closing brace is a parse error too, so a stray line on standard output
        // fails here.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
        EXPECT_TRUE(document.isObject()) << result.out.toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << "the steps are still told to a reader";
        return document.object();
    }

    static void expectOutcome(const QJsonObject &json, bool ok, const QJsonValue &error, int tries)
    {
        EXPECT_EQ(json[QStringLiteral("display")].toString(), QStringLiteral("Front"));
        EXPECT_EQ(json[QStringLiteral("number")].toInt(), 2);
        EXPECT_EQ(json[QStringLiteral("ok")], QJsonValue(ok));
        // A missing key reads as Undefined, which is not equal to Null. A success must therefore
        // carry "error" with the value null, not leave it out.
        EXPECT_EQ(json[QStringLiteral("error")], error);
        EXPECT_FALSE(json[QStringLiteral("message")].toString().isEmpty());
        // Counts the attempts to reach the card: 1 when the first is answered, 3 when none is, 0
        // when nothing is sent at all.
        EXPECT_EQ(json[QStringLiteral("tries")], QJsonValue(tries));
        EXPECT_TRUE(json[QStringLiteral("seconds")].isDouble());
        EXPECT_GE(json[QStringLiteral("seconds")].toDouble(), 0.0);
    }

    SimulatedCard card;
    quint16 port = 0;
    ProgramFolder folder;
};

TEST_F(CliJson, ASendThatWentAndOneThatGotNoReply)
{
    expectOutcome(call({"send"}, 0), true, QJsonValue::Null, 1);

    card.setSilent(true);
    // Shortens the waits from here to the end of the test; the answered send above ran with the
    // usual ones.
    const CommTest::ScopedTimeUnit shortWaits(CommTest::SilentCardSecondMs);
    expectOutcome(call({"send"}, 1), false, QStringLiteral("no-reply"), 3);
}

TEST_F(CliJson, ASendTheChecksRefuseNamesTheCodeAndSendsNothing)
{
    makeProject(QString());
    const QJsonObject json = call({"send"}, 1);
    expectOutcome(json, false, QStringLiteral("empty-regions"), 0);
    EXPECT_TRUE(json[QStringLiteral("message")].toString().contains(QStringLiteral("/Banner")));
    // The journal is the proof that the refusal came before the first request, which "tries" being
    // 0 only claims.
    EXPECT_TRUE(card.summaries().isEmpty());
}

TEST_F(CliJson, AQueryGivesTheCardsFacts)
{
    // Each field is a letter and its value, ended by a comma: "PM8" gives the model M8 and
    // "D524288" the capacity. The id keeps its opening brace. In the display reply "D2024-2-29"
    // and "T13:14:15" become one clock value with the month padded to two digits.
    card.setCardInfoReply("PM8,V2.5,D524288,d0,w0,b0,T0,I0,i0,S{0123456789AB,W1024,H128,c1,g5,");
    card.setDisplayReply("D2024-2-29,T13:14:15,S0,l1,L9,");
    const QJsonObject json = call({"card", "query"}, 0);
    expectOutcome(json, true, QJsonValue::Null, 1);
    const struct
    {
        const char *key;
        QJsonValue value;
    } facts[] = {
        {"model", QStringLiteral("M8")},
        {"version", QStringLiteral("2.5")},
        {"capacity", 524288},
        {"id", QStringLiteral("{0123456789AB")},
        {"maxWidth", 1024},
        {"maxHeight", 128},
        {"screen", QStringLiteral("off")},
        {"brightness", 9},
        {"automaticBrightness", true},
        {"clock", QStringLiteral("2024-02-29T13:14:15")},
    };
    // Values are compared with their JSON type, so a capacity given as the string "524288" would
    // fail, as would a key left out.
    for (const auto &fact : facts)
        EXPECT_EQ(json[QString::fromLatin1(fact.key)], fact.value) << fact.key;
}

// A card that answers its query but not the display query (a reply that
// cannot be read) still told what it was asked.
TEST_F(CliJson, AQueryLeavesOutWhatTheCardDoesNotTell)
{
    // Only requests with code 51 get this reply, whose brightness is no number. The rest of the
    // query is answered as usual, so the call still ends with status 0 and names the model.
    card.answerWhen([](const SimulatedCard::Request &request) { return request.code == 51; }, "Lbright,");
    const QJsonObject json = call({"card", "query"}, 0);
    EXPECT_EQ(json[QStringLiteral("model")].toString(), QStringLiteral("M8"));
    for (const char *key : {"screen", "brightness", "clock"})
        EXPECT_FALSE(json.contains(QString::fromLatin1(key))) << key;
}

TEST_F(CliJson, ACardCommandThatGotNoReply)
{
    card.setSilent(true);
    const CommTest::ScopedTimeUnit shortWaits(CommTest::SilentCardSecondMs);
    const QJsonObject json = call({"card", "off"}, 1);
    expectOutcome(json, false, QStringLiteral("no-reply"), 3);
    // Facts belong to an answered query; a failed command must not offer a script a model it never
    // read.
    EXPECT_FALSE(json.contains(QStringLiteral("model")));
}

TEST_F(CliJson, AnExportThatWroteAndOneTheChecksRefused)
{
    QTemporaryDir target;
    // An export writes files and talks to no card, hence 0 tries even on success.
    expectOutcome(call({"export", "--to", target.path()}, 0), true, QJsonValue::Null, 0);
    makeProject(QString());
    expectOutcome(call({"export", "--to", target.path()}, 1), false, QStringLiteral("empty-regions"), 0);
}

// Only the message is in the run's language.
TEST_F(CliJson, KeysAndCodesAreTheSameInEveryLanguage)
{
    makeProject(QString());
    QList<QJsonObject> objects;
    for (const char *language : {"en.xml", "zh-CN.xml"}) {
        folder.selectLanguage(language);
        QJsonObject json = call({"send"}, 1);
        // The time taken differs from run to run and would spoil the comparison of the objects.
        json.remove(QStringLiteral("seconds"));
        objects.append(json);
    }
    // Must come before the loop below, which takes the messages out. That they differ also proves
    // that the language was really switched; otherwise the last comparison would show nothing.
    EXPECT_NE(objects.at(0)[QStringLiteral("message")], objects.at(1)[QStringLiteral("message")]);
    for (QJsonObject &json : objects)
        json.remove(QStringLiteral("message"));
    EXPECT_EQ(objects.at(0), objects.at(1));
}

} // namespace
