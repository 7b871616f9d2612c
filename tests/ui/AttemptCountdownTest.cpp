#include "AttemptCountdown.h"
#include "uDialogSend.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct CountdownCase
{
    const char *name;
    SendAttempt attempt;
    qint64 elapsedMs;
    const char *text;
};

void PrintTo(const CountdownCase &c, std::ostream *os)
{
    *os << c.name;
}

class AttemptCountdownText : public testing::TestWithParam<CountdownCase>
{
};

} // namespace

// The seconds count the try that runs and every try still to come: what the
// user waits for at most, whichever window tells it.
TEST_P(AttemptCountdownText, CountsTheWholeWaitLeft)
{
    const CountdownCase &c = GetParam();
    EXPECT_EQ(TAttemptCountdown::Text(c.attempt, c.elapsedMs), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AttemptCountdownText,
    testing::Values(CountdownCase{"FirstTryStarting", {1, 3, 6000}, 0, "第1次尝试（共3次），最多还需18秒"},
                    CountdownCase{"SecondTryHalfWay", {2, 3, 6000}, 3000, "第2次尝试（共3次），最多还需9秒"},
                    CountdownCase{"PartOfASecondCountsWhole", {3, 3, 6000}, 5500, "第3次尝试（共3次），最多还需1秒"},
                    CountdownCase{"LastTryOverdue", {3, 3, 6000}, 7000, "第3次尝试（共3次），最多还需0秒"},
                    CountdownCase{"OnlyTry", {1, 1, 2500}, 0, "第1次尝试（共1次），最多还需3秒"}),
    [](const auto &info) { return std::string(info.param.name); });

// The send window used to count only the try that runs, where the command
// windows counted the whole wait.
TEST(AttemptCountdown, TheSendWindowCountsTheWholeWait)
{
    TDlgSend window;
    auto *status = window.findChild<QLabel *>(QStringLiteral("LabelStatus"));
    window.ShowSendStatus(QStringLiteral("正在连接控制卡，请稍候..."));
    window.ShowAttempt(2, 3, 6000);
    EXPECT_EQ(status->text(), QStringLiteral("正在连接控制卡，请稍候... 第2次尝试（共3次），最多还需12秒"));
}
