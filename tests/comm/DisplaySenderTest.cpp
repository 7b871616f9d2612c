/*
 * Runs a whole DisplaySender against a simulated card on local UDP and compares both ends: the
 * lines told to the caller and the requests the card received. The fixture builds a sign with one
 * program, and its callbacks write into a journal and copy the card's facts into the model, from
 * which the content is then built. A send queries the card, sends the sign file, switches the
 * screen off, clears the content, sends the members, saves and switches on again. The tests break
 * this sequence at different points by cancelling, by a missing file or by a silent card, and
 * check what was told.
 */
#include "CommTestSupport.h"

#include "DisplaySender.h"
#include "IBuffer.h"
#include "ProgramFolder.h"
#include "SendExchange.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "SimulatedCard.h"
#include "TestPictures.h"
#include "uCardModelInfo.h"
#include "uControlCardInfo.h"
#include "uLedFactory.h"
#include "uTimerRegionInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace CommTest;
using namespace SendExchange;

namespace {

const QString Cancelled = QStringLiteral("发送已取消。");
const QString LeftDark = QStringLiteral("控制卡中原来的节目已被清除：在下次发送成功之前，显示屏不显示任何内容。");

// The colour table starts with an empty entry, so \cf1 picks the red one; \fs24 counts half points
// and means 12 points.
const QString RedTextRtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                          "\\f0\\fs24\\cf1 AB CD\\par}");

// Stands beside CommTest::bytesOf, which takes a protocol; the argument type picks between the
// two.
QByteArray bytesOf(const IBuffer &buffer)
{
    return BufferManager::BufferToBytes(buffer);
}

// What a sender told its caller, answered as a command line answers it: on
// the sender's own thread, straight into the model, with no window at all.
struct Journal
{
    QStringList statuses;
    int progressReports = 0;
    QList<std::uint8_t> screenStates;
    QStringList leftOutBackgrounds;
};

// A sign of 128 × 32 pixels on card model "M8" of the shipped table, whose
// connection reaches a simulated card over UDP on 127.0.0.1, with one program.
class DisplaySenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_folder.store().AddDefaultScanSet());
        const QString shipped = QDir(TestSupport::appDir()).filePath(QStringLiteral("config"));
        // Puts the shipped model table into the test's own folder; an empty table stops the test
        // here, before a model is named on the sign.
        ASSERT_FALSE(m_folder.installCardModels(shipped).Models().isEmpty());
        TMonitorInfo &sign = display.MonitorInfo();
        sign.SetName(QStringLiteral("Screen1"));
        sign.Width = 128;
        sign.Height = 32;
        // Index 0 refers to the scan set added above.
        sign.SetScanSetIndex(0);
        sign.ControlCardInfo().SetModel(QStringLiteral("M8"));
        sign.ControlCardInfo().SetColorCount(1);
        // Starts the card and stores the port it was given in the sign's connection, so the tests
        // read the port from there when they need it.
        connectToCard(sign.CommunicationParameter(), card, Line::Udp);
        // The program list takes ownership; the raw pointer stays usable while display lives.
        program = display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 128, 32));
    }

    // Adds a region covering half the sign, 64 of its 128 pixels, at the full height of 32; x of 0
    // and 64 place two side by side. The program owns the region, and the cast holds because the
    // object just made is a Region.
    template <typename Region>
    Region &addRegion(int x)
    {
        TRegionBaseInfo place;
        place.SetX(x);
        place.SetY(0);
        place.SetWidth(64);
        place.SetHeight(32);
        return static_cast<Region &>(*program->Regions().add(std::make_unique<Region>(nullptr, &place, nullptr, 128, 32)));
    }

    // The lambdas point into the fixture, so a sender given them must not outlive it; the tests
    // keep theirs as a local variable. A test that replaces one of them also loses what it did,
    // such as the copying of the facts.
    DisplaySender::Callbacks callbacks()
    {
        DisplaySender::Callbacks callbacks;
        callbacks.Status = [this](const QString &text) { journal.statuses.append(text); };
        callbacks.Progress = [this](int, int, int) { ++journal.progressReports; };
        callbacks.CardFactsRead = [this](const TControlCardInfo &facts) {
            display.MonitorInfo().ControlCardInfo().Assign(facts);
        };
        callbacks.BackgroundsLeftOut = [this](const QStringList &programs) { journal.leftOutBackgrounds = programs; };
        callbacks.ScreenStateChanged = [this](std::uint8_t state) { journal.screenStates.append(state); };
        return callbacks;
    }

    QString itemFile(const QString &name) const { return QDir(m_folder.projectFolder()).filePath(name); }

    // Declared first and so destroyed last: the folder is still there while the card and the model
    // are torn down.
    TestSupport::ScopedProgramFolder m_folder;
    SimulatedCard card;
    TLedFactory display;
    TProgramInfo *program = nullptr;
    Journal journal;
};

} // namespace

TEST_F(DisplaySenderTest, SendsTheSignFileAndEveryMemberWithoutAWindow)
{
    // The text region is drawn with the font its RTF names, so the font is checked before anything
    // is sent.
    TestSupport::expectPinnedFontAvailable();
    addRegion<TTextRegionInfo>(0).SetRtfText(RedTextRtf);
    addRegion<TClockRegionInfo>(64);

    DisplaySender sender(display, callbacks());
    ASSERT_TRUE(sender.Run()) << journal.statuses.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(journal.statuses,
              QStringList({Connecting, MakingSignFile, SendingSignFile, MakingContent, SendingContent, Sent}));
    EXPECT_EQ(display.MonitorInfo().ControlCardInfo().Capacity(), 1048576) << "the card's facts reached the model";
    // The card gets both 50 S0 and 50 S1, yet the caller is told of the final state alone.
    EXPECT_EQ(journal.screenStates, QList<std::uint8_t>({1}));
    EXPECT_GT(journal.progressReports, 0);

    // Built after the run, when the model already holds the card's facts, as it did when the
    // sender made its own files.
    const QByteArray signFile = bytesOf(*MakeSignParameterBuffer(display.MonitorInfo()));
    const RCFBinaryFile content(display, BuildContext::CardWordOrder);
    // An ASSERT, because the packets expected below are derived from these names: one member for
    // each of the two regions, p0_r0 and p0_r1, after the two that come first.
    ASSERT_EQ(content.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"}));
    QStringList expected = QStringList{QueryRequest} + packetsOf(0, QStringLiteral("ALL.SCF"), int(signFile.size()))
        + QStringList{QStringLiteral("50 S0"), QStringLiteral("20 CLEAR_CONTENT")};
    // Checks each member's bytes on the card and adds its packets to the expected list, in the
    // order of the names.
    for (qsizetype i = 0; i < content.Names().size(); ++i) {
        const QByteArray member = bytesOf(*content.Members().at(std::size_t(i)));
        EXPECT_EQ(card.file(content.Names().at(i)), member) << content.Names().at(i).toStdString();
        expected += packetsOf(4, content.Names().at(i), int(member.size()));
    }
    expected += QStringList{QStringLiteral("21 SAVE_CONTENT"), QStringLiteral("50 S1")};
    EXPECT_EQ(card.file(QStringLiteral("ALL.SCF")), signFile);
    // Compares the full list of requests, so one that is extra, absent or out of order fails, and
    // so does a save sent before the last member.
    EXPECT_EQ(card.summaries(), expected);
}

// A picture whose file is gone would leave the card a page short while the
// send said it succeeded.
TEST_F(DisplaySenderTest, AMissingPictureEndsTheSendNamingItAndNoProgramIsSent)
{
    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    TestSupport::writeFile(itemFile(QStringLiteral("red.png")), TestPictures::encode(red, "PNG"));
    auto &pictures = addRegion<TPictureRegionInfo>(0);
    pictures.SetName(QStringLiteral("图文1"));
    // The picture that exists comes first, so the send has to fail on the second item although the
    // first one loads.
    pictures.AddItem(TRtfRegion::Picture, itemFile(QStringLiteral("red.png")), false, false);
    pictures.AddItem(TRtfRegion::Picture, itemFile(QStringLiteral("gone.png")), false, false);

    DisplaySender sender(display, callbacks());
    EXPECT_FALSE(sender.Run());

    // The sign file is already out when the content fails. No LeftDark line follows, as the card's
    // programs have not been cleared.
    EXPECT_EQ(journal.statuses,
              QStringList({Connecting, MakingSignFile, SendingSignFile, MakingContent,
                           QStringLiteral("发送失败，错误原因：区域“图文1”的文件“%1”不存在。")
                               .arg(itemFile(QStringLiteral("gone.png")))}));
    // The blank ends the command number: "4 " matches a content packet but not a command such as
    // 40.
    for (const QString &summary : card.summaries())
        EXPECT_FALSE(summary.startsWith(QStringLiteral("50 ")) || summary.startsWith(QStringLiteral("4 ")))
            << summary.toStdString();
}

// A command line cancels from another thread at any moment; one that comes
// while the caller applies the card's facts ends the send before anything
// more is sent.
TEST_F(DisplaySenderTest, ACancelWhileTheCallerAnswersEndsTheSend)
{
    addRegion<TClockRegionInfo>(0);
    DisplaySender::Callbacks answers = callbacks();
    // The callbacks are handed over before the sender exists, so the lambda holds a reference to
    // this pointer, which is filled in before Run.
    DisplaySender *running = nullptr;
    answers.CardFactsRead = [&](const TControlCardInfo &) { running->Cancel(); };
    DisplaySender sender(display, answers);
    running = &sender;

    EXPECT_FALSE(sender.Run());
    EXPECT_TRUE(sender.IsCancelled());
    // The query is the sole request the card saw, so its old programs remain and LeftDark is not
    // told.
    EXPECT_EQ(journal.statuses, QStringList({Connecting, Cancelled}));
    EXPECT_EQ(card.summaries(), QStringList({QueryRequest}));
}

struct EndCase
{
    const char *name;
    // Sets the card up to refuse a step, or the sender to be cancelled at one.
    std::function<void(SimulatedCard &, DisplaySender::Callbacks &, DisplaySender *&)> arrange;
    // The last lines told.
    QStringList told;
};

void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

SimulatedCard::Match isCommand(const char *text)
{
    return [text](const SimulatedCard::Request &request) { return request.text() == QLatin1String(text); };
}

// DisplaySenderTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SendEnding : public DisplaySenderTest, public testing::WithParamInterface<EndCase>
{
};

// A program transfer switches the screen off and clears the card before the
// new content goes in: a send that ends early, cancelled or failed, says
// what the card was left showing.
TEST_P(SendEnding, TellsWhatTheCardWasLeftShowing)
{
    addRegion<TClockRegionInfo>(0);
    DisplaySender::Callbacks answers = callbacks();
    DisplaySender *running = nullptr;
    // Has to run before the sender is built, since it changes the callbacks given to the
    // constructor; running is still null here, so a case may use it only inside a callback.
    GetParam().arrange(card, answers, running);
    DisplaySender sender(display, answers);
    running = &sender;

    EXPECT_FALSE(sender.Run());
    // Compares the tail alone: with four lines told and two expected, mid(2) gives the last two.
    EXPECT_EQ(journal.statuses.mid(journal.statuses.size() - GetParam().told.size()), GetParam().told)
        << journal.statuses.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendEnding,
    testing::Values(
        EndCase{"CancelledWhileTheSignFileGoesOut",
                [](SimulatedCard &, DisplaySender::Callbacks &answers, DisplaySender *&running) {
                    // Keeps the earlier callback by value and calls it first, so the line still
                    // reaches the journal; a reference would lead back to this lambda once it is
                    // assigned.
                    answers.Status = [&running, previous = answers.Status](const QString &text) {
                        previous(text);
                        if (text == SendingSignFile)
                            running->Cancel();
                    };
                },
                {SendingSignFile, Cancelled}},
        EndCase{"CancelledWhileTheContentGoesOut",
                [](SimulatedCard &, DisplaySender::Callbacks &answers, DisplaySender *&running) {
                    // Progress is first reported while the content goes out, after the card was
                    // cleared, hence the LeftDark line that the case above lacks.
                    answers.Progress = [&running](int, int, int) { running->Cancel(); };
                },
                {SendingContent, Cancelled, LeftDark}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DisplaySenderTest, ACardThatDoesNotAnswerEndsWithOneFailureLine)
{
    // Waits last a hundredth of their real length, 10 ms for each second, until the test ends;
    // declared before the sender so that it covers the whole run.
    const ScopedTimeUnit fastWaits(SilentCardSecondMs);
    card.setSilent(true);
    addRegion<TClockRegionInfo>(0);
    bool factsRead = false;
    DisplaySender::Callbacks answers = callbacks();
    answers.CardFactsRead = [&](const TControlCardInfo &) { factsRead = true; };

    DisplaySender sender(display, answers);
    EXPECT_FALSE(sender.Run());
    const TNetWorkParameterInfo &network = display.MonitorInfo().CommunicationParameter().NetWorkParameter();
    EXPECT_EQ(journal.statuses, QStringList({Connecting, QStringLiteral("操作失败（%1:%2）：控制卡没有回应。")
                                                             .arg(network.Ip())
                                                             .arg(network.Port())}));
    EXPECT_FALSE(factsRead);
}

// The content is built for the model the card reports, which may not show a
// dynamic background ("M4" of the shipped table): the caller hears which
// programs go without theirs, and the rest reaches the card.
TEST_F(DisplaySenderTest, BackgroundsTheReportedModelCannotShowAreToldAndLeftOut)
{
    // The card names M4 where the fixture set M8, so the test shows which of the two the content
    // is built for.
    card.setCardInfoReply("PM4,V1.0,D1048576,c1,g0,");
    program->SetName(QStringLiteral("Morning"));
    program->SetDynamicBackgroundEnabled(true);
    addRegion<TClockRegionInfo>(0);

    DisplaySender sender(display, callbacks());
    ASSERT_TRUE(sender.Run()) << journal.statuses.join(QLatin1Char('\n')).toStdString();
    // The CardFactsRead callback wrote this model into the sign during the run.
    EXPECT_EQ(display.MonitorInfo().ControlCardInfo().Model(), QStringLiteral("M4"));
    EXPECT_EQ(journal.leftOutBackgrounds, QStringList{QStringLiteral("Morning")});
    QStringList received = card.fileNames();
    // Sorted so that the check does not depend on the order the card lists its files in; capitals
    // sort first, which puts ALL.SCF before ALL.ccf.
    received.sort();
    EXPECT_EQ(received, QStringList({"ALL.SCF", "ALL.ccf", "p0_r0.acf", "s_p0.pcf"}));
}
