// quorvel-cli send to several displays at once: each card hears what a send
// of its display alone says, one failing card fails only its display.
#include "CliTestSupport.h"

#include "SimulatedCard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <vector>

using namespace CliTest;

namespace {

constexpr int Signs = 8;

QString signName(int index)
{
    return QStringLiteral("Sign%1").arg(index + 1);
}

class CliFleet : public testing::Test
{
protected:
    CliFleet()
    {
        for (int i = 0; i < Signs; ++i) {
            cards.push_back(std::make_unique<SimulatedCard>());
            ports.push_back(cards.back()->startUdp());
        }
        makeProject(ports);
        folder.selectLanguage("en.xml");
    }

    // Sign k reaches the card at `cardPorts[k]`, and shows its own number.
    void makeProject(const std::vector<quint16> &cardPorts)
    {
        folder.makeProject(folder.projectFile(), [&](TLedFactoryList &project) {
            for (int i = 0; i < Signs; ++i) {
                TProgramInfo &program = addDisplay(project, signName(i));
                addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("No %1").arg(i + 1)));
                TCommunicationParameter &connection = project.at(i)->MonitorInfo().CommunicationParameter();
                connection.SetCommunicationType(TProtocolType::Udp);
                connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
                connection.NetWorkParameter().SetPort(cardPorts.at(std::size_t(i)));
                connection.SetDelay(1);
            }
        });
    }

    CallResult send(const QStringList &words) const
    {
        return folder.run(QStringList{"send", folder.projectFile()} + words);
    }

    // What card `i` heard. A frame whose reply came late under load is sent
    // again and heard twice in a row; the card does the same with it.
    QStringList heard(int i) const
    {
        QStringList frames = cards.at(std::size_t(i))->summaries();
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        return frames;
    }

    // What each card heard of a send of its display alone.
    QList<QStringList> singleSends()
    {
        QList<QStringList> exchanges;
        for (int i = 0; i < Signs; ++i) {
            const CallResult result = send({"--display", signName(i)});
            EXPECT_EQ(result.status, 0) << result.err.toStdString();
            exchanges.append(heard(i));
            cards.at(std::size_t(i))->clearJournal();
        }
        return exchanges;
    }

    static QJsonArray jsonArray(const CallResult &result)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
        EXPECT_TRUE(document.isArray()) << result.out.toStdString();
        return document.array();
    }

    std::vector<std::unique_ptr<SimulatedCard>> cards;
    std::vector<quint16> ports;
    ProgramFolder folder;
};

TEST_F(CliFleet, EightDisplaysAtOnceEachCardHearsWhatASendOfItsDisplayAloneSays)
{
    const QList<QStringList> alone = singleSends();
    const CallResult result = send({"--all", "--json"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QJsonArray outcomes = jsonArray(result);
    ASSERT_EQ(outcomes.size(), Signs);
    for (int i = 0; i < Signs; ++i) {
        SCOPED_TRACE(signName(i).toStdString());
        const QJsonObject outcome = outcomes.at(i).toObject();
        EXPECT_EQ(outcome[QStringLiteral("display")].toString(), signName(i));
        EXPECT_EQ(outcome[QStringLiteral("number")].toInt(), i + 1);
        EXPECT_TRUE(outcome[QStringLiteral("ok")].toBool());
        EXPECT_EQ(outcome[QStringLiteral("error")], QJsonValue(QJsonValue::Null));
        EXPECT_FALSE(alone.at(i).isEmpty());
        EXPECT_EQ(heard(i), alone.at(i));
        // Every step names its display, and so does the result.
        EXPECT_TRUE(result.err.contains(QStringLiteral("%1: The display “%1” was sent.").arg(signName(i))))
            << result.err.toStdString();
    }
}

TEST_F(CliFleet, OneFailingCardFailsOnlyItsDisplayAndIsNamed)
{
    const QList<QStringList> alone = singleSends();
    constexpr int Silent = 4;
    cards.at(Silent)->setSilent(true);
    const CommTest::ScopedTimeUnit shortWaits(CommTest::SilentCardSecondMs);
    const CallResult result = send({"--all", "--json"});
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    const QJsonArray outcomes = jsonArray(result);
    ASSERT_EQ(outcomes.size(), Signs);
    for (int i = 0; i < Signs; ++i) {
        SCOPED_TRACE(signName(i).toStdString());
        const QJsonObject outcome = outcomes.at(i).toObject();
        EXPECT_EQ(outcome[QStringLiteral("ok")].toBool(), i != Silent);
        if (i == Silent) {
            EXPECT_EQ(outcome[QStringLiteral("error")].toString(), QStringLiteral("no-reply"));
            continue;
        }
        EXPECT_EQ(heard(i), alone.at(i));
    }
    const QString failures = result.err.mid(result.err.indexOf(QStringLiteral("8 displays were named; 1 of them")));
    EXPECT_TRUE(failures.contains(QStringLiteral("5. Sign5: ")) && !failures.contains(QStringLiteral("Sign4")))
        << result.err.toStdString();
}

// Two displays of one card address would clear each other's content if
// their frames mixed: the second goes once the first has ended.
TEST_F(CliFleet, DisplaysOnOneCardGoOneAfterTheOther)
{
    const QList<QStringList> alone = singleSends();
    std::vector<quint16> shared = ports;
    shared.at(1) = ports.at(0);
    makeProject(shared);
    const CallResult result = send({"--display", "Sign2", "--display", "1", "--display", "Sign3"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(heard(0), alone.at(1) + alone.at(0));
    EXPECT_EQ(heard(2), alone.at(2));
    EXPECT_TRUE(cards.at(1)->summaries().isEmpty());
}

} // namespace
