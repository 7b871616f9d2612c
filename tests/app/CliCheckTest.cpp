// quorvel-cli check finds what the window's checks before a send or an
// export find, and sends, marks and changes nothing.
#include "CliTestSupport.h"

#include "DisplayChecks.h"
#include "SimulatedCard.h"
#include "TallText.h"
#include "uFlashTextRegionInfo.h"
#include "uPictureRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace CliTest;

namespace {

// A model that keeps regions apart and shows no dynamic background.
constexpr const char *StrictModel = "M9";

// One project and the verdict expected of it. What the findings say in detail is not stored here,
// because the test takes that from the window's own checks.
struct CheckCase
{
    const char *name;
    // Gets the program and the sign with its connection already set, adds the regions and may
    // change the card model.
    std::function<void(TProgramInfo &, TMonitorInfo &)> build;
    // Expected both as the value of ok in the JSON and as the exit status, 0 or 1.
    bool ok;
    // The "error" code; null when ok.
    QJsonValue error;
};

class CliCheck : public testing::TestWithParam<CheckCase>
{
protected:
    CliCheck()
    {
        // The second model is a copy of the usual one with two permissions taken away, so a
        // different verdict can come only from these two.
        CardModelEntry strict = cardModel();
        strict.Name = QString::fromLatin1(StrictModel);
        strict.AllowOverlappingRegions = false;
        strict.AllowDynamicBackground = false;
        TestSupport::writeFile(QDir(folder.path()).filePath(QStringLiteral("config/CardModels.dll")),
                               CardModelWriter::table({cardModel(), strict}, 0x3C));
        // Refusals and notes are compared as whole texts, so one language is fixed for both sides.
        folder.selectLanguage("zh-CN.xml");
        // The card runs so that a request sent by mistake would arrive and be seen in its journal.
        port = card.startUdp();
    }

    // The connection leads to the running card, which makes its empty journal a real proof that
    // nothing was sent. The case's own function comes last and can override what was set before
    // it.
    void makeProject(const CheckCase &c)
    {
        folder.makeProject(folder.projectFile(), [&](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
            TMonitorInfo &sign = project.at(0)->MonitorInfo();
            TCommunicationParameter &connection = sign.CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            c.build(program, sign);
        });
    }

    // What the window's checks find in the display as the project file holds it.
    DisplayFindings windowFindings() const
    {
        // The findings are carried out of the callback by value, as the project is used only
        // inside it.
        DisplayFindings findings;
        folder.readProject(folder.projectFile(),
                           [&](TLedFactoryList &project) { findings = DisplayChecks::Check(*project.at(0)); });
        return findings;
    }

    SimulatedCard card;
    quint16 port = 0;
    ProgramFolder folder;
};

// A key that is missing or holds no array gives an empty list, so a comparison with an empty list
// does not tell the two apart.
QStringList strings(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue item : array.toArray())
        list.append(item.toString());
    return list;
}

// Runs the command once and holds each part of its JSON against what the window's checks find in
// the same file.
TEST_P(CliCheck, FindsWhatTheWindowFindsAndChangesNothing)
{
    const CheckCase &c = GetParam();
    makeProject(c);
    const QByteArray projectBytes = TestSupport::readFile(folder.projectFile());

    const CallResult result = folder.run({"check", folder.projectFile(), "--display", "Front", "--json"});
    EXPECT_EQ(result.status, c.ok ? 0 : 1) << result.err.toStdString();
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
    // Stops here when the output is no JSON; the object would be empty and every check below would
    // fail without saying why.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();

    EXPECT_EQ(json[QStringLiteral("display")].toString(), QStringLiteral("Front"));
    EXPECT_EQ(json[QStringLiteral("number")].toInt(), 1);
    EXPECT_EQ(json[QStringLiteral("ok")].toBool(), c.ok);
    EXPECT_EQ(json[QStringLiteral("error")], c.error);
    const DisplayFindings window = windowFindings();
    // No refusal is written as an explicit null. A missing key reads as undefined, which is not
    // equal to null, so the key has to be there.
    EXPECT_EQ(json[QStringLiteral("refusal")],
              window.Refusal().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(window.Refusal()));
    EXPECT_EQ(strings(json[QStringLiteral("emptyRegions")]), window.EmptyRegions);
    EXPECT_EQ(strings(json[QStringLiteral("missingFiles")]), window.MissingFiles);
    // All left-out backgrounds share one text, so the list has one note or none.
    const QString note = DisplayChecks::BackgroundsLeftOutText(window.LeftOutBackgrounds);
    EXPECT_EQ(strings(json[QStringLiteral("notes")]), note.isEmpty() ? QStringList() : QStringList{note});
    // What stands in the way is told to a reader too.
    if (!c.ok)
        EXPECT_TRUE(result.err.contains(json[QStringLiteral("message")].toString())) << result.err.toStdString();

    EXPECT_TRUE(card.summaries().isEmpty()) << "a check sends nothing";
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes) << "a check changes no file";
}

// Covers a display that may go, each kind of obstacle and a note alone. Regions without content
// have an error code of their own; the missing file, the overlap and the overlong text share the
// code refused.
INSTANTIATE_TEST_SUITE_P(
    Projects, CliCheck,
    testing::Values(
        CheckCase{"MayGo",
                  [](TProgramInfo &program, TMonitorInfo &) {
                      addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
                  },
                  true, QJsonValue::Null},
        CheckCase{"EmptyRegion",
                  [](TProgramInfo &program, TMonitorInfo &) {
                      addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
                      // A flash text region that never gets a text, beside one that has content.
                      addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner"));
                  },
                  false, QStringLiteral("empty-regions")},
        CheckCase{"MissingPicture",
                  [](TProgramInfo &program, TMonitorInfo &) {
                      addRegion<TPictureRegionInfo>(program, 0, 64, QStringLiteral("Pictures"))
                          .AddItem(TRtfRegion::Picture, QStringLiteral("/nonexistent/gone.png"), false, false);
                  },
                  false, QStringLiteral("refused")},
        CheckCase{"Overlap",
                  [](TProgramInfo &program, TMonitorInfo &sign) {
                      // The overlap is refused only with the strict model. The clocks reach from 0
                      // to 63 and from 32 to 95, so they share 32 to 63.
                      sign.ControlCardInfo().SetModel(QString::fromLatin1(StrictModel));
                      addRegion<TClockRegionInfo>(program, 0, 64, QStringLiteral("Clock1"));
                      addRegion<TClockRegionInfo>(program, 32, 64, QStringLiteral("Clock2"));
                  },
                  false, QStringLiteral("refused")},
        CheckCase{"TextTooLong",
                  [](TProgramInfo &program, TMonitorInfo &) {
                      addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Tall")).SetRtfText(TestSupport::tallRtf());
                  },
                  false, QStringLiteral("refused")},
        // A note is no refusal: the display goes without its background.
        CheckCase{"GoesWithANote",
                  [](TProgramInfo &program, TMonitorInfo &sign) {
                      // This model shows no dynamic background, yet the program has it switched
                      // on. The status stays 0 and only the notes mention it.
                      sign.ControlCardInfo().SetModel(QString::fromLatin1(StrictModel));
                      program.SetDynamicBackgroundEnabled(true);
                      addRegion<TClockRegionInfo>(program, 0, 64);
                  },
                  true, QJsonValue::Null}),
    [](const testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

// Without --json the verdict is told on standard error and the status says it.
TEST_F(CliCheck, WithoutJsonPrintsNothingForAScript)
{
    // The verdict fields are not used here, since this test checks the output itself; only the
    // name and the regions matter.
    makeProject({"EmptyRegion",
                 [](TProgramInfo &program, TMonitorInfo &) {
                     addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
                     addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner"));
                 },
                 false, {}});
    // Replaces the Chinese chosen by the constructor, so that the English sentence below can be
    // looked for.
    folder.selectLanguage("en.xml");
    const CallResult result = folder.run({"check", folder.projectFile(), "--display", "1"});
    EXPECT_EQ(result.status, 1);
    // Standard output stays empty even with a finding, so a script that reads it never gets text
    // meant for people.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("These regions have no content"))
                && result.err.contains(QStringLiteral("/Banner")))
        << result.err.toStdString();
}

} // namespace
