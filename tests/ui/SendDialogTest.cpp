/*
 * Drives the send window from a test project to a simulated card and compares both ends: the log,
 * progress and lifetime of the window against the requests and files the card recorded. A test
 * sets up the card, builds a Project whose sign points at it, then creates a SendWindow, which
 * shows the dialog and collects its output by signals. That order matters, because the connection
 * and the card's behaviour have to be in place when the send begins. A successful send closes and
 * frees the window, while a failed or cancelled one leaves it open for its button. Parameterised
 * tables repeat the flow over lines, failures, ways to cancel and GPRS server answers.
 */
#include "../comm/GprsTestSupport.h"
#include "../comm/SendExchange.h"
#include "CardRoadTestSupport.h"

#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "SharedLock.h"
#include "SimulatedCard.h"
#include "uDialogSend.h"
#include "uProtocolManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>

using namespace CardRoadTest;
using namespace SendExchange;

namespace {

using CommTest::Line;
using CommTest::ScopedTimeUnit;

// A sign whose connection reaches the card: its pseudo-terminal or its UDP port on 127.0.0.1.
std::function<void(TMonitorInfo &)> connectTo(SimulatedCard &card, Line line)
{
    // The card is held by reference, so it must still exist when the project is built and this
    // function runs. Declaring the card before the project, as the tests here do, is enough.
    return [&card, line](TMonitorInfo &sign) {
        CommTest::connectToCard(sign.CommunicationParameter(), card, line);
        // Set for UDP as well as serial, so the sign has a known baud rate whichever line is used.
        sign.CommunicationParameter().SerialPortParameter().SetBaudRate(57600);
    };
}

// The first try has no line of its own beyond the connecting message, so three tries give two
// retry lines, numbered 2 and 3.
const QString Retry2 = QStringLiteral("控制卡没有回应，第2次尝试（共3次）。");
const QString Retry3 = QStringLiteral("控制卡没有回应，第3次尝试（共3次）。");
// The card that did not reply, named by its address ("{address}" in a case).
const QString ConnectFailed = QStringLiteral("操作失败（{address}）：控制卡没有回应。");
const QString OutOfCapacity = QStringLiteral("发送失败，发送的内容大小超出卡得剩余容量。");

// A send window on a display, watched from outside: the log's lines, the
// progress bar's values and whether the window still exists.
class SendWindow
{
public:
    // The handlers are connected before show(), so nothing the send logs or reports is missed.
    // They capture this, so a SendWindow has to stay where it was built and must not be copied or
    // moved.
    explicit SendWindow(TLedFactory &display) : window(new TDlgSend)
    {
        window->SetDisplay(&display);
        auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("MemoStatus"));
        // The whole text is copied at each change, because the memo goes away with the window
        // after a success and the log is still read then.
        QObject::connect(memo, &QPlainTextEdit::textChanged, [this, memo] { log = memo->toPlainText(); });
        auto *bar = window->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        QObject::connect(bar, &QProgressBar::valueChanged, [this](int value) { progress.append(value); });
        window->show();
    }
    // Does nothing if the window has already freed itself, as the pointer is null by then.
    // Otherwise the window is deleted while log and progress still exist, so a late signal finds
    // them valid.
    ~SendWindow() { delete window.data(); }

    // The status texts of the log (every second line; the others are times).
    QStringList statusLines() const
    {
        // An empty log splits into one empty string, so the loop from index 1 yields no texts.
        // Four lines, time, text, time, text, yield the texts at 1 and 3.
        const QStringList lines = log.split(QLatin1Char('\n'));
        QStringList texts;
        for (qsizetype i = 1; i < lines.size(); i += 2)
            texts.append(lines.at(i));
        return texts;
    }

    // A line shows the thread has started, and its last message makes the
    // window closable, after every line it logged.
    bool finished()
    {
        // Not being busy is not enough, since that may also hold before the thread starts; hence
        // the check for a non-empty log. A window that is gone counts as finished too, so a caller
        // that goes on to use the window relies on the send having failed.
        return waitUntil("the send to end", [this] { return window.isNull() || (!log.isEmpty() && !window->IsBusy()); });
    }

    // Becomes null when the dialog is destroyed, which is how the tests see that it closed and was
    // freed.
    QPointer<TDlgSend> window;
    QString log;
    QList<int> progress;
};

// The progress bar's values for files of these sizes, as it changes them.
QList<int> expectedProgress(const QList<int> &sizes)
{
    // Models a bar that signals changes only. Three packets give 33, 66 and 100. With 150 packets
    // the first gives 100 / 150 = 0, which equals the starting value and is left out; the second
    // gives 1.
    QList<int> values;
    int shown = 0;
    for (int size : sizes) {
        // A size that is an exact multiple of PacketData still counts one packet more, so even an
        // empty file has one.
        const int count = size / PacketData + 1;
        for (int done = 1; done <= count; ++done) {
            const int percent = done * 100 / count;
            if (percent != shown)
                values.append(percent);
            // Kept from one file to the next: after a file ends at 100, a file of a single packet
            // is at 100 again and adds no value, while a file of two adds 50 and 100.
            shown = percent;
        }
    }
    return values;
}

class SendEndToEnd : public testing::TestWithParam<Line>
{
protected:
    Environment environment;
    SimulatedCard card;
};

} // namespace

TEST_P(SendEndToEnd, TheCardReceivesTheSignFileAndEveryMemberAsBuilt)
{
    TestSupport::expectPinnedFontAvailable();
    ProjectRecipe recipe;
    recipe.setUpSign = connectTo(card, GetParam());
    Project project(environment, recipe);
    QSet<QThread *> changeThreads;
    // Records the thread of every change notice. Comparing the set with just this thread later
    // fails both if a worker thread touched the model and if no change was reported at all.
    project.display().SetOnChange([&](void *) { changeThreads.insert(QThread::currentThread()); });

    SendWindow send(project.display());
    // Closing by itself is the sign of success, as a failed send leaves the window open. From here
    // on only the copied log and progress may be read, not the window.
    ASSERT_TRUE(waitUntil("the send window to close itself after a success", [&] { return send.window.isNull(); }));

    EXPECT_EQ(send.statusLines(),
              QStringList({Connecting, MakingSignFile, SendingSignFile, MakingContent, SendingContent, Sent}));
    // What the card reported is in the model, set on the GUI thread.
    EXPECT_EQ(project.sign().ControlCardInfo().Capacity(), 1048576);
    EXPECT_EQ(project.sign().DisplayInfo().ScreenState(), 1);
    EXPECT_EQ(changeThreads, QSet<QThread *>({QThread::currentThread()}));

    // The expected bytes are built here from the same project after the send, not kept as fixed
    // data, so the test follows changes in the builders and checks the transfer itself.
    const QByteArray signFile = bytesOf(*SCFBinaryFile(project.sign(), false).MakeBuffer());
    const RCFBinaryFile content(project.display(), BuildContext::CardWordOrder);
    // Asserted first, because the loop below takes names and members by the same index and the
    // expected requests depend on this order.
    ASSERT_EQ(content.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"}));
    // The complete conversation in order: query, sign file, screen off, clear, the content files,
    // save, screen on. The sign file goes out before the screen is switched off, so a failure up
    // to there leaves the old program showing. The exact comparison also catches a repeated or
    // additional request.
    QStringList expected = QStringList{QueryRequest} + packetsOf(0, QStringLiteral("ALL.SCF"), int(signFile.size()))
        + QStringList{QStringLiteral("50 S0"), QStringLiteral("20 CLEAR_CONTENT")};
    // Only content members are added here. The sign file is left out because its packets do not
    // move the progress bar.
    QList<int> sizes;
    for (qsizetype i = 0; i < content.Names().size(); ++i) {
        const QByteArray member = bytesOf(*content.Members().at(std::size_t(i)));
        EXPECT_EQ(card.file(content.Names().at(i)), member) << content.Names().at(i).toStdString();
        expected += packetsOf(4, content.Names().at(i), int(member.size()));
        sizes.append(int(member.size()));
    }
    expected += QStringList{QStringLiteral("21 SAVE_CONTENT"), QStringLiteral("50 S1")};
    EXPECT_EQ(card.file(QStringLiteral("ALL.SCF")), signFile);
    EXPECT_EQ(card.summaries(), expected);
    EXPECT_EQ(send.progress, expectedProgress(sizes));
}

TEST_P(SendEndToEnd, ClocksDialsTimersAndTemperaturesReachTheCard)
{
    ProjectRecipe recipe;
    recipe.setUpSign = connectTo(card, GetParam());
    recipe.texts.clear();
    recipe.timeKinds = true;
    Project project(environment, recipe);

    SendWindow send(project.display());
    ASSERT_TRUE(waitUntil("the send window to close itself after a success", [&] { return send.window.isNull(); }));
    const RCFBinaryFile content(project.display(), BuildContext::CardWordOrder);
    // Without this check a shorter list could make the loop below compare too little, or nothing.
    // The six names are the two leading files, as in the test above, and four more.
    ASSERT_EQ(content.Names().size(), 6);
    for (qsizetype i = 2; i < content.Names().size(); ++i) {
        EXPECT_EQ(card.file(content.Names().at(i)), bytesOf(*content.Members().at(std::size_t(i))))
            << content.Names().at(i).toStdString();
    }
}

TEST_P(SendEndToEnd, APictureRegionOfEveryItemKindReachesTheCardAsBuilt)
{
    TestSupport::expectPinnedFontAvailable();
    // Declared before the project and alive to the end, because the content is built twice: by the
    // window for the card and again below for the comparison.
    const ScopedPictureLibrary library;
    ProjectRecipe recipe;
    recipe.setUpSign = connectTo(card, GetParam());
    recipe.texts = {};
    recipe.addRegions = addEveryItemKind;
    Project project(environment, recipe);

    SendWindow send(project.display());
    ASSERT_TRUE(waitUntil("the send window to close itself after a success", [&] { return send.window.isNull(); }))
        << send.log.toStdString();

    const RCFBinaryFile content(project.display(), BuildContext::CardWordOrder);
    // A single region file is expected: all the item kinds share one region, so they must all
    // survive in the same file.
    ASSERT_EQ(content.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf"}));
    for (qsizetype i = 0; i < content.Names().size(); ++i)
        EXPECT_EQ(card.file(content.Names().at(i)), bytesOf(*content.Members().at(std::size_t(i))))
            << content.Names().at(i).toStdString();
}

// A project read from a file may hold a dynamic background that the card's
// model cannot show ("M8" of the test table has none).
TEST(SendDialog, ABackgroundTheCardCannotShowIsLeftOutAndTheUserToldOnce)
{
    Environment environment;
    SimulatedCard card;
    ScopedUiServices ui;
    ProjectRecipe recipe;
    recipe.setUpSign = connectTo(card, Line::Udp);
    // Uses the hook for adding regions to change the program itself. The recipe's texts stay as
    // they are, so two ordinary regions are still sent, and the name Morning is what the warning
    // must quote.
    recipe.addRegions = [](TProgramInfo &program, const QString &) {
        program.SetName(QStringLiteral("Morning"));
        program.SetDynamicBackgroundEnabled(true);
    };
    Project project(environment, recipe);

    SendWindow send(project.display());
    ASSERT_TRUE(waitUntil("the send window to close itself after a success", [&] { return send.window.isNull(); }))
        << send.log.toStdString();

    QStringList received = card.fileNames();
    // Sorted because the order of arrival is not the point here. Capitals sort before small
    // letters, so ALL.SCF comes before ALL.ccf. The exact list shows that no file for the
    // background was sent and that the rest still was.
    received.sort();
    EXPECT_EQ(received, QStringList({"ALL.SCF", "ALL.ccf", "p0_r0.acf", "p0_r1.acf", "s_p0.pcf"}));
    // Exactly one message, although the send goes through to its end; the warning does not stop
    // it.
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(ui->messages.at(0).text,
              QStringLiteral("该屏幕的控制卡不支持动态背景，节目“Morning”的动态背景没有包含在控制卡数据中。"));
}

// Runs each SendEndToEnd test once over the serial line and once over UDP, so both must produce
// the same requests and files.
INSTANTIATE_TEST_SUITE_P(Lines, SendEndToEnd, testing::Values(Line::Serial, Line::Udp),
                         [](const auto &info) { return std::string(CommTest::lineName(info.param)); });

namespace {

// One way for a send to fail: how the card is prepared, the full list of status texts expected,
// and a check on the requests that shows how far the send got.
struct FailureCase
{
    const char *name;
    std::function<void(SimulatedCard &)> setUpCard;
    QStringList statusLines;
    // The requests the card sees, after the query.
    std::function<bool(const QStringList &summaries)> requestsAfterQuery;
};

// Found by the test framework through the type's namespace, so a failure shows the case's name
// instead of a dump of the struct's bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

bool onlySignFilePackets(const QStringList &summaries)
{
    // The emptiness check is needed because all_of is true for an empty list. A screen-off request
    // or a content packet among the summaries fails it, so it also shows that the old program was
    // left alone.
    return !summaries.isEmpty() && std::all_of(summaries.begin(), summaries.end(), [](const QString &summary) {
        return summary.startsWith(QStringLiteral("0 ALL.SCF@"));
    });
}

// The card answers the request that starts so with the failure status 1.
std::function<void(SimulatedCard &)> refuse(const QString &request)
{
    // The prefix is copied into both lambdas, since the card calls the inner one long after this
    // function has returned. A prefix can match many requests: "4 " stands for a packet of any
    // content file.
    return [request](SimulatedCard &card) {
        card.answerWhen([request](const SimulatedCard::Request &sent) { return sent.summary().startsWith(request); }, "1");
    };
}

std::function<bool(const QStringList &)> lastRequestIs(const QString &request)
{
    // Being last means that nothing followed the refusal: no repeat, no further step and no
    // request to switch the screen on again.
    return [request](const QStringList &summaries) { return !summaries.isEmpty() && summaries.last() == request; };
}

class SendFailures : public testing::TestWithParam<FailureCase>
{
protected:
    Environment environment;
    SimulatedCard card;
    // Real waits for a card that answers; a silent one's case shortens them.
    ScopedTimeUnit timeUnit{CommTest::RealSecondMs};
};

} // namespace

TEST_P(SendFailures, EndWithOneFailureLineAndAClosableWindow)
{
    const FailureCase &c = GetParam();
    // Runs before the window exists and after the fixture has set the real time unit, so a case
    // can still replace that unit for its own send.
    c.setUpCard(card);
    ProjectRecipe recipe;
    recipe.setUpSign = connectTo(card, Line::Udp);
    Project project(environment, recipe);

    SendWindow send(project.display());
    ASSERT_TRUE(send.finished());
    const TNetWorkParameterInfo &network = project.sign().CommunicationParameter().NetWorkParameter();
    // The address is known only at run time, so the cases carry a placeholder that is filled in
    // here.
    const QString address = QStringLiteral("%1:%2").arg(network.Ip()).arg(network.Port());
    // replaceInStrings changes the list in place, so it works on a copy of the shared, constant
    // case.
    EXPECT_EQ(send.statusLines(), QStringList(c.statusLines).replaceInStrings(QStringLiteral("{address}"), address));
    QStringList requests = card.summaries();
    // The number of queries depends on the tries: a card that answers gets one, a silent one gets
    // several. Dropping them all leaves an empty list for the silent card, which is what its case
    // expects.
    while (!requests.isEmpty() && requests.first() == QueryRequest)
        requests.removeFirst();
    EXPECT_TRUE(c.requestsAfterQuery(requests)) << requests.join(QLatin1Char('|')).toStdString();

    // On a window that is no longer busy close() really closes. During a send the same call
    // cancels instead, which SendCancelled covers.
    send.window->close();
    EXPECT_TRUE(waitUntil("the send window to be freed once closed", [&] { return send.window.isNull(); }));
}

// The cases stop the send at different points, and the status texts show where. For content that
// is too large the sign file has already gone out, since the size is compared after the content is
// built; SendingContent is therefore absent there.
INSTANTIATE_TEST_SUITE_P(
    Table, SendFailures,
    testing::Values(
        FailureCase{"SilentCard",
                    [](SimulatedCard &card) {
                        // Both steps belong together: with the real time unit this case would sit
                        // through every full wait before it failed.
                        card.setSilent(true);
                        ProtocolManager::SetMillisecondsPerSecond(CommTest::SilentCardSecondMs);
                    },
                    {Connecting, Retry2, Retry3, ConnectFailed},
                    [](const QStringList &requests) { return requests.isEmpty(); }},
        FailureCase{"ContentAboveTheFreeCapacity",
                    [](SimulatedCard &card) { card.setCardInfoReply("PM8,V1.0,D1000,c1,g0,"); },
                    {Connecting, MakingSignFile, SendingSignFile, MakingContent, OutOfCapacity},
                    onlySignFilePackets},
        FailureCase{"SignFileRefused",
                    [](SimulatedCard &card) {
                        // Matches packets of any file, but the sign file is the first one sent, so
                        // the send ends there. The reply 7 comes back as the error code in the
                        // last status text.
                        card.answerWhen([](const SimulatedCard::Request &request) { return request.isFilePacket(); }, "7");
                    },
                    {Connecting, MakingSignFile, SendingSignFile, QStringLiteral("发送失败，错误原因：错误代码7。")},
                    onlySignFilePackets},
        // The card had switched its screen off, or cleared its content,
        // when it refused: the sign stays dark until the next send.
        FailureCase{"ClearRefused", refuse(QStringLiteral("20 CLEAR_CONTENT")),
                    {Connecting, MakingSignFile, SendingSignFile, MakingContent, SendingContent,
                     QStringLiteral("发送失败，错误原因：错误代码1。显示屏现在是黑的：发送失败时控制卡已经关闭了屏幕。重新发送即可恢复。")},
                    lastRequestIs(QStringLiteral("20 CLEAR_CONTENT"))},
        FailureCase{"SaveRefused", refuse(QStringLiteral("21 SAVE_CONTENT")),
                    {Connecting, MakingSignFile, SendingSignFile, MakingContent, SendingContent,
                     QStringLiteral("发送失败，错误原因：错误代码1。显示屏现在是黑的：发送失败时控制卡已经清除了原有内容。重新发送即可恢复。")},
                    lastRequestIs(QStringLiteral("21 SAVE_CONTENT"))}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A project whose card does not answer.
class SilentCard : public testing::Test
{
protected:
    // Runs after the members, the project included, have been built. That is early enough, because
    // nothing is sent until a test creates its SendWindow.
    SilentCard() { card.setSilent(true); }

    Environment environment;
    SimulatedCard card;
    // One second of protocol time lasts 20 ms, so a wait of 6 s takes 120 ms and the three tries
    // together well under a second.
    ScopedTimeUnit timeUnit{20};
    // Declared after the card because building it calls connectTo's function, which uses the card.
    Project project{environment, ProjectRecipe{.setUpSign = connectTo(card, Line::Udp)}};
};

} // namespace

namespace {

const QString Cancelled = QStringLiteral("发送已取消。");
const QString LeftDark = QStringLiteral("控制卡中原来的节目已被清除：在下次发送成功之前，显示屏不显示任何内容。");

// A way for the user to stop a running send, applied to the open window.
struct CancelCase
{
    const char *name;
    std::function<void(TDlgSend &)> cancel;
};

void PrintTo(const CancelCase &c, std::ostream *os)
{
    *os << c.name;
}

// A project whose card does not answer, with the real waits of 6 s each.
class SendCancelled : public testing::TestWithParam<CancelCase>
{
protected:
    SendCancelled() { card.setSilent(true); }

    Environment environment;
    SimulatedCard card;
    // Real seconds are needed here: with shortened waits the send could fail by itself before the
    // cancel, and the test could not tell the two apart.
    ScopedTimeUnit timeUnit{CommTest::RealSecondMs};
    Project project{environment, ProjectRecipe{.setUpSign = connectTo(card, Line::Udp)}};
};

} // namespace

// Cancel, the close box and Escape stop the send in the first wait for a
// silent card: well within that wait the window says it was cancelled and
// its button closes it.
TEST_P(SendCancelled, MidTryEndsAtOnceAndSaysSo)
{
    SendWindow send(project.display());
    // Once the query has reached the card, the sender is waiting for a reply that will not come,
    // so the cancel falls inside that wait.
    ASSERT_TRUE(waitUntil("the query to reach the card", [&] { return !card.journal().isEmpty(); })) << "the query was sent";
    ASSERT_TRUE(send.window->IsBusy());
    // The same button serves both purposes: it cancels while the send runs and closes the window
    // afterwards. The pointer stays valid until the click at the end, because a cancelled send
    // keeps its window.
    QPushButton *button = send.window->btnCancel;
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("取消(&C)"));

    QElapsedTimer cancelling;
    cancelling.start();
    GetParam().cancel(*send.window);
    // The limit of 3000 ms is half of one 6 s wait, so a send that merely ran into its timeout
    // would be too late to pass.
    ASSERT_TRUE(waitUntil("the cancelled send to end", [&] { return !send.window->IsBusy(); }, 3000)) << "still sending";
    EXPECT_LT(cancelling.elapsed(), 3000);
    EXPECT_EQ(send.statusLines(), (QStringList{Connecting, Cancelled}));
    // Matters most for the close box and Escape: during a send they must stop it without hiding
    // the window, or the user would not see the outcome.
    EXPECT_TRUE(send.window->isVisible());
    EXPECT_EQ(card.journal().size(), 1) << "no try after the cancel";

    EXPECT_EQ(button->text(), QStringLiteral("关闭(&C)"));
    button->click();
    EXPECT_TRUE(waitUntil("the send window to close", [&] { return send.window.isNull(); })) << "freed when it closes";
}

// The close box and Escape are imitated by calling close() and reject(), the functions Qt calls
// for them, so no real key or window event is needed.
INSTANTIATE_TEST_SUITE_P(
    Table, SendCancelled,
    testing::Values(CancelCase{"ByItsButton", [](TDlgSend &window) { window.btnCancel->click(); }},
                    CancelCase{"ByTheCloseBox", [](TDlgSend &window) { window.close(); }},
                    CancelCase{"ByEscape", [](TDlgSend &window) { window.reject(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Cancelled once the card's old program was cleared: the window says that
// the sign stays dark until a send succeeds.
TEST(SendDialog, ACancelOnceTheCardWasClearedSaysTheSignIsDark)
{
    Environment environment;
    SimulatedCard card;
    const ScopedTimeUnit timeUnit(CommTest::RealSecondMs);
    // Slows the card down so that the send is still under way when the cancel arrives after the
    // clear.
    card.setReplyDelayMs(100);
    Project project(environment, ProjectRecipe{.setUpSign = connectTo(card, Line::Udp)});
    SendWindow send(project.display());
    // A request after the clear means the sender had the clear's reply.
    ASSERT_TRUE(waitUntil(
        "the card's content to be cleared", [&] {
            const QStringList summaries = card.summaries();
            const qsizetype clear = summaries.indexOf(QStringLiteral("20 CLEAR_CONTENT"));
            // The clear must be present and not be the last request. With the clear at index 5,
            // six requests are not yet enough and seven are.
            return clear >= 0 && summaries.size() > clear + 1;
        },
        20000))
        << "the card's content was never cleared";
    send.window->btnCancel->click();
    ASSERT_TRUE(waitUntil("the cancelled send to end", [&] { return !send.window->IsBusy(); }, 3000));
    const QStringList lines = send.statusLines();
    // Only the last two lines are compared, and their order counts: first that the send was
    // cancelled, then what that means for the sign.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{Cancelled, LeftDark})) << send.log.toStdString();
    EXPECT_FALSE(card.summaries().contains(QStringLiteral("50 S1"))) << "the screen stays off";
}

// A failed send leaves a window that its button closes.
TEST_F(SilentCard, AFailedSendIsClosedByItsButton)
{
    SendWindow send(project.display());
    ASSERT_TRUE(send.finished());
    // The button has to have changed from cancelling to closing by the time the send has failed,
    // without the user doing anything.
    EXPECT_EQ(send.window->btnCancel->text(), QStringLiteral("关闭(&C)"));
    EXPECT_TRUE(send.window->btnCancel->isEnabled());
    send.window->btnCancel->click();
    EXPECT_TRUE(waitUntil("the send window to close", [&] { return send.window.isNull(); }));
}

// Three tries of a silent card used to pass as one silent "Connecting…".
TEST_F(SilentCard, EachRetryIsLogged)
{
    SendWindow send(project.display());
    ASSERT_TRUE(send.finished());
    const QStringList lines = send.statusLines();
    // Checked by position: index 0 is the connecting line, so the retries must follow directly and
    // in order.
    EXPECT_EQ(lines.indexOf(Retry2), 1) << send.log.toStdString();
    EXPECT_EQ(lines.indexOf(Retry3), 2) << send.log.toStdString();
}

namespace {

// One call of ShowProgress and what it must show: packets done and in total, bytes remaining and
// the baud rate go in, percentage and seconds come out.
struct ProgressCase
{
    int done, count, remaining, baudRate;
    int percent;
    int seconds;
};

} // namespace

TEST(SendDialog, ShowsThePercentageAndTheTimeLeft)
{
    // Worked through: 3 × 100 / 8 = 37.5 is shown as 37, and 7200 bytes × 8 bits / 57600 baud = 1
    // second. A negative remainder or a baud rate of 0 must give 0 seconds, not a negative time or
    // a division by zero.
    const ProgressCase cases[] = {
        {3, 8, 0, 57600, 37, 0},     // truncated
        {8, 8, -20, 57600, 100, 0},  // the last packet overshoots the file
        {1, 8, 7200, 57600, 12, 1},  // 57,600 bits of 7,200 bytes
        {1, 2, 7200, 0, 50, 0},      // no baud rate
        {9, 8, 100, 9600, 0, 0},     // above the bar's range
        {0, 0, 100, 9600, 0, 0},     // no packets
    };
    TLedFactory display;
    // Not shown, and ShowProgress is called directly, so the figures come from the table. The
    // display is declared first and so outlives the window that refers to it.
    TDlgSend window;
    window.SetDisplay(&display);
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    auto *status = window.findChild<QLabel *>(QStringLiteral("LabelStatus"));
    auto *progress = window.findChild<QLabel *>(QStringLiteral("LabelProgress"));
    // The rows share one window, so their order matters: the row with 9 of 8 packets follows one
    // at 50. QProgressBar ignores a value outside its range, so passing on 112 would leave 50
    // standing where 0 is expected.
    for (const ProgressCase &c : cases) {
        // The time left depends on the sign's baud rate, which the window takes from its display,
        // so it is set before each call.
        display.MonitorInfo().CommunicationParameter().SerialPortParameter().SetBaudRate(c.baudRate);
        window.ShowProgress(c.done, c.count, c.remaining);
        EXPECT_EQ(bar->value(), c.percent) << c.done << "/" << c.count;
        EXPECT_EQ(progress->text(), QStringLiteral("进度比例：%1%").arg(c.percent));
        EXPECT_EQ(status->text(), QStringLiteral("剩余时间：约%1秒").arg(c.seconds)) << c.remaining;
    }
}

TEST_F(SilentCard, InEnglish)
{
    // Made before the window, so that the title set at its creation is in English as well as the
    // lines logged later.
    ScopedEnglish english;
    SendWindow send(project.display());
    EXPECT_EQ(send.window->windowTitle(), QStringLiteral("Sending data"));
    ASSERT_TRUE(send.finished());
    const TNetWorkParameterInfo &network = project.sign().CommunicationParameter().NetWorkParameter();
    EXPECT_EQ(send.statusLines(),
              QStringList({"Connecting to the controller card, please wait...",
                           "The controller card did not answer: try 2 of 3.",
                           "The controller card did not answer: try 3 of 3.",
                           QStringLiteral("The operation failed (%1:%2): the controller card did not reply.")
                               .arg(network.Ip())
                               .arg(network.Port())}));
    // The window is still open after the failure, so it can also be used to check the progress
    // text, with 1 of 2 packets giving 50%.
    send.window->ShowProgress(1, 2, 0);
    EXPECT_EQ(send.window->findChild<QLabel *>(QStringLiteral("LabelProgress"))->text(), QStringLiteral("Progress: 50%"));
}

// One card talks to one sender: the window waits for the card another
// sender has, saying whom it waits for, and sends once it is free.
TEST(SendDialog, WaitsForTheCardAnotherSenderHasThenSends)
{
    Environment environment;
    SimulatedCard card;
    Project project(environment, ProjectRecipe{.setUpSign = connectTo(card, Line::Udp)});
    // Held by pointer so that the test can release the lock midway with reset(). It has to be
    // taken before the window appears, or the send would go straight through.
    auto other = std::make_unique<CardLock>(project.sign().CommunicationParameter());
    ASSERT_EQ(other->Take(0, {}, {}), SharedLock::Outcome::Taken);

    SendWindow send(project.display());
    // The other sender is this very process, so its own process number is the one the window must
    // name.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // Waiting for this line first gives the next checks their meaning: the window has met the
    // lock, so an empty request list shows that it is holding back and not merely slow to start.
    ASSERT_TRUE(waitUntil("the window to say whom it waits for", [&] { return send.log.contains(pid); })) << send.log.toStdString();
    EXPECT_TRUE(send.log.contains(other->Place())) << send.log.toStdString();
    EXPECT_TRUE(card.summaries().isEmpty()) << "nothing goes to the card meanwhile";
    EXPECT_TRUE(send.window->IsBusy());
    other.reset();

    EXPECT_TRUE(waitUntil("the window to send and close itself", [&] { return send.window.isNull(); })) << "it sent and closed itself: " << send.log.toStdString();
    // Switching the screen on is the last step of a complete send, so finding it last shows that
    // the delayed send ran to its end.
    EXPECT_EQ(card.summaries().last(), QStringLiteral("50 S1"));
}

TEST(SendDialog, ADarkSignIsToldInEnglish)
{
    Environment environment;
    ScopedEnglish english;
    SimulatedCard card;
    // The space after the 4 ties the match to that request number. Sign file packets begin with 0
    // and pass, so the first refusal comes after the clear, which is why the message speaks of
    // cleared content.
    refuse(QStringLiteral("4 "))(card);
    Project project(environment, ProjectRecipe{.setUpSign = connectTo(card, Line::Udp)});
    SendWindow send(project.display());
    ASSERT_TRUE(send.finished());
    ASSERT_FALSE(send.statusLines().isEmpty());
    EXPECT_EQ(send.statusLines().last(),
              QStringLiteral("Sending failed: error code 1. The sign is dark now: the card had cleared its content when "
                             "the send failed. A new send restores it."));
}

TEST(SendDialog, ACardNotReachedOnASerialLineNamesThePort)
{
    Environment environment;
    SimulatedCard card;
    card.setSilent(true);
    const ScopedTimeUnit timeUnit{10};
    // Filled in while the project is being built, because the name of the port is known only once
    // the sign has been connected to the card.
    QString port;
    Project project(environment, ProjectRecipe{.setUpSign = [&](TMonitorInfo &sign) {
                        connectToCard(sign.CommunicationParameter(), card, Line::Serial);
                        port = sign.CommunicationParameter().SerialPortParameter().PortName();
                    }});
    SendWindow send(project.display());
    ASSERT_TRUE(send.finished());
    // The retries read the same as over UDP, but the final line names the serial port to check
    // instead of a network address.
    EXPECT_EQ(send.statusLines(),
              QStringList({Connecting, Retry2, Retry3, QStringLiteral("操作失败，请检查串口%1是否正常。").arg(port)}));
}

namespace {

// What the data centre does when the terminal is addressed, and the final status line this must
// produce in each language, as UTF-8 text.
struct GprsFailureCase
{
    const char *name;
    FakeDataCentre::Behaviour behaviour;
    int statusValue;
    const char *chinese;
    const char *english;
};

void PrintTo(const GprsFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holds no state of its own: the environment, card and server are built afresh for each language
// inside the test, after that language has been loaded.
class GprsSendFailures : public testing::TestWithParam<GprsFailureCase>
{
};

} // namespace

// A sign reached through a GPRS data centre: the window names the terminal
// and what the server said, in the window's language.
TEST_P(GprsSendFailures, NameTheTerminalAndTheReason)
{
    const GprsFailureCase &c = GetParam();
    // These are Windows language identifiers: 2052 is simplified Chinese and 1033 is US English.
    for (const int language : {2052, 1033}) {
        SCOPED_TRACE(language);
        const TestSupport::ScopedShippedLanguage shipped(language);
        ASSERT_TRUE(shipped.loaded());
        Environment environment;
        const CommTest::ScopedGprsLibrary library;
        ASSERT_TRUE(library.loaded());
        SimulatedCard card;
        FakeDataCentre centre;
        // The terminal is attached and given its behaviour before the server starts, so the first
        // connection already meets it. Starting yields the port that the sign needs.
        centre.attach("A1", card);
        centre.script("A1", c.behaviour, c.statusValue);
        const quint16 port = centre.start();
        Project project(environment, ProjectRecipe{.setUpSign = [&](TMonitorInfo &sign) {
                            CommTest::connectThroughCentre(sign.CommunicationParameter(), port, QStringLiteral("A1"));
                        }});

        SendWindow send(project.display());
        ASSERT_TRUE(send.finished());
        // Two lines, connecting and the failure, mean that no retry was logged: an answer from the
        // server ends the send, unlike the silence of a card.
        ASSERT_EQ(send.statusLines().size(), 2);
        EXPECT_EQ(send.statusLines().last(), QString::fromUtf8(language == 1033 ? c.english : c.chinese));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GprsSendFailures,
    testing::Values(GprsSendFailures::ParamType{"TerminalOffline", FakeDataCentre::Behaviour::StatusReport, 2,
                                                "操作失败（GPRS终端A1）：该DTU目前没有上线。",
                                                "The operation failed (GPRS terminal A1): the GPRS terminal is not online."},
                    GprsSendFailures::ParamType{"NoSuchTerminal", FakeDataCentre::Behaviour::StatusReport, 1,
                                                "操作失败（GPRS终端A1）：该DTU不存在。",
                                                "The operation failed (GPRS terminal A1): the GPRS terminal does not exist."},
                    GprsSendFailures::ParamType{
                        "TerminalBusy", FakeDataCentre::Behaviour::StatusReport, 3,
                        "操作失败（GPRS终端A1）：该DTU数据链路拥堵，需要等候再发。",
                        "The operation failed (GPRS terminal A1): the GPRS terminal's link is congested; send again later."},
                    // At once, with the real waits of 6 seconds.
                    GprsSendFailures::ParamType{"ServerHangsUp", FakeDataCentre::Behaviour::HangUp, 0,
                                                "操作失败（GPRS终端A1）：服务器关闭了连接。",
                                                "The operation failed (GPRS terminal A1): the server closed the connection."}),
    [](const auto &info) { return std::string(info.param.name); });
