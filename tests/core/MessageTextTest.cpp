/*
 * Checks the two ways an error becomes text for the user: DescribeCurrentException, which words
 * whatever exception is being handled, and MessageError, which fills in a message and adds a
 * detail. The table throws one exception per case and compares the wording. Where a looked-up text
 * is expected, the test fetches it through MessageText too, so it holds in whichever language the
 * lookup answers.
 */
#include "MessageText.h"

#include "QvError.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// The call must sit inside the handler, as that is where a current exception exists. If `raise`
// throws nothing the result is empty, which matches no case in the table.
QString describe(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (...) {
        return DescribeCurrentException();
    }
    return {};
}

struct ExceptionCase {
    const char *name;
    std::function<void()> raise;
    QString expected;
};

class DescribeCurrentExceptionTest : public testing::TestWithParam<ExceptionCase>
{
};

TEST_P(DescribeCurrentExceptionTest, SaysWhatTheUserShouldRead)
{
    EXPECT_EQ(describe(GetParam().raise), GetParam().expected);
}

// The bytes E6 BB A1 are 满 in UTF-8, so what() must be decoded as such. An empty what() and a
// thrown int both fall back to the unknown-error text.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, DescribeCurrentExceptionTest,
    testing::Values(
        ExceptionCase{"OwnError", [] { throw QvError(QStringLiteral("文件已损坏")); }, QStringLiteral("文件已损坏")},
        ExceptionCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                      MessageText("Comm.OutOfMemory", "内存不足。")},
        ExceptionCase{"StandardError", [] { throw std::runtime_error("disk \xE6\xBB\xA1"); },
                      QStringLiteral("disk 满")},
        ExceptionCase{"StandardErrorWithoutText", [] { throw std::runtime_error(""); },
                      MessageText("Comm.UnknownError", "发生了未知错误。")},
        ExceptionCase{"Foreign", [] { throw 42; }, MessageText("Comm.UnknownError", "发生了未知错误。")}),
    [](const testing::TestParamInfo<ExceptionCase> &info) { return std::string(info.param.name); });

TEST(MessageTextTest, UnknownErrorIsNeverEmpty)
{
    EXPECT_FALSE(describe([] { throw 1.5; }).isEmpty());
    // A thrown double is no std::exception and must not be mistaken for lack of memory.
    EXPECT_NE(describe([] { throw 1.5; }), describe([] { throw std::bad_alloc(); }));
}

// A failure names what lay beneath it on a line of its own; with nothing
// beneath, the message stands alone rather than ending in a bare ">>".
TEST(MessageErrorTest, FollowsTheMessageWithItsDetail)
{
    const QString message = MessageText("Comm.SaveRtfFail", "保存RTF文件失败！");
    EXPECT_EQ(MessageError("Comm.SaveRtfFail", "保存RTF文件失败！", {}, QStringLiteral("/tmp/a.rtf: disk full")).message(),
              message + QStringLiteral("\r\n>>/tmp/a.rtf: disk full"));
    EXPECT_EQ(MessageError("Comm.SaveRtfFail", "保存RTF文件失败！", {}, QString()).message(), message);
    // The values replace the %s marks in order, and the detail follows after that.
    EXPECT_EQ(MessageError("Comm.FontSubstitute", "%s → %s", {QStringLiteral("宋体"), QStringLiteral("Noto")},
                           QStringLiteral("x")).message(),
              QStringLiteral("宋体 → Noto\r\n>>x"));
}

} // namespace
