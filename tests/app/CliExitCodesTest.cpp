// The exit status a script reads: 0 success, 1 the work failed (its output
// included), 2 the call or its input was wrong, and then nothing was sent.
#include "CliTestSupport.h"

#include "SimulatedCard.h"
#include "uFlashTextRegionInfo.h"

#include <QFile>

using namespace CliTest;

namespace {

// One call with all that surrounds it: the input file to write first, whether its output can be
// written, and the status and words to expect.
struct ExitCase
{
    const char *name;
    // "{project}" and "{file}" stand for the project and for the input file.
    QStringList arguments;
    // What the input file holds; none when there is no file.
    std::optional<QByteArray> file;
    // Standard output goes to /dev/full.
    bool fullOutput;
    int status;
    // Part of what standard error says.
    const char *said;
};

// googletest finds this through the argument's namespace and prints the row's name in its reports,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const ExitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CliExitStatus : public testing::TestWithParam<ExitCase>
{
protected:
    // Starts the card first, because the project must contain its port. Even rows that never
    // address the card get a working one, so an empty journal means that nothing was sent and not
    // that nothing could arrive.
    CliExitStatus()
    {
        const quint16 port = card.startUdp();
        folder.makeProject(folder.projectFile(), [port](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
            addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Price"))
                .SetRtfText(redTextRtf(QStringLiteral("9.99")));
            addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner")).SetText(QStringLiteral("OPEN"));
            TCommunicationParameter &connection = project.at(0)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            connection.SetDelay(1);
        });
        // The phrases in the table are English.
        folder.selectLanguage("en.xml");
    }

    // Works on a copy, as the parameter is shared and constant, and fills in paths that are
    // unknown when the table is built.
    QStringList arguments() const
    {
        QStringList words = GetParam().arguments;
        for (QString &word : words) {
            word.replace(QStringLiteral("{project}"), folder.projectFile());
            word.replace(QStringLiteral("{file}"), inputFile());
        }
        return words;
    }

    QString inputFile() const { return folder.path() + QStringLiteral("/input.txt"); }

    SimulatedCard card;
    ProgramFolder folder;
};

TEST_P(CliExitStatus, TellsTheScriptWhatHappened)
{
    const ExitCase &c = GetParam();
    // Written as raw bytes, so a row can hold input that is not valid text. Rows with {} create no
    // file.
    if (c.file)
        TestSupport::writeFile(inputFile(), *c.file);
    // Taken before the call, so that the project can be compared once it has ended.
    const QByteArray projectBefore = TestSupport::readFile(folder.projectFile());

    CallResult result;
    if (c.fullOutput) {
        // On Linux this device opens like any file but fails each write for lack of space, so the
        // failure comes only when the program writes its output.
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        result = folder.run(arguments(), full);
    } else {
        result = folder.run(arguments());
    }

    EXPECT_EQ(result.status, c.status) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.said))) << result.err.toStdString();
    // Bad input must leave no trace: no request at the card, no change to the project, nothing on
    // standard output that a script could take for a result.
    if (c.status == CliExit::BadInput) {
        EXPECT_EQ(card.summaries(), QStringList()) << "bad input is refused before anything is sent";
        EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBefore);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
}

// Common start of the rows that set a text; each adds its own source, and arguments() fills in
// "{project}".
const QStringList SetPrice = {"set-text", "{project}", "--display", "1", "--program", "1", "--region", "Price"};

// The literal with \xe9 is split because a hex escape would also swallow the digits after it; the
// byte opens a longer UTF-8 sequence that "9" cannot continue. "9.9\0009" is five bytes, as an
// octal escape ends after three digits, and its length is passed because the text would otherwise
// stop at the NUL. 2100-01-01T00:00:00 is one second past the last time accepted. A query whose
// answer cannot be written ends with 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CliExitStatus,
    testing::Values(
        ExitCase{"Listed", {"list", "{project}"}, {}, false, 0, ""},
        ExitCase{"HelpAskedFor", {"--help"}, {}, false, 0, ""},
        // Usage nobody asked for is no output to read: it goes to standard error.
        ExitCase{"NoArguments", {}, {}, false, 2, "Usage:"},
        ExitCase{"UnknownCommand", {"frobnicate"}, {}, false, 2, "unknown command"},
        ExitCase{"MissingProject", {"list", "/nonexistent/Gone.qvp"}, {}, false, 2, "Gone.qvp"},
        ExitCase{"MissingTextFile", SetPrice + QStringList{"--text-file", "/nonexistent/price.txt"}, {}, false, 2,
                 "price.txt"},
        ExitCase{"TextFileNotUtf8", SetPrice + QStringList{"--text-file", "{file}"}, QByteArray("9\xe9""99\n"), false, 2,
                 "not UTF-8"},
        ExitCase{"TextFileWithNul", SetPrice + QStringList{"--text-file", "{file}"}, QByteArray("9.9\0009", 5), false,
                 2, "NUL"},
        // Year 1 would go out as D1-1-1-1, which the card refuses.
        ExitCase{"ClockTheCardCannotHold", {"card", "{project}", "--display", "1", "clock", "--time", "0001-01-01T00:00:00"},
                 {}, false, 2, "2000-01-01T00:00:00"},
        ExitCase{"ClockPastTheCardsCentury",
                 {"card", "{project}", "--display", "1", "clock", "--time", "2100-01-01T00:00:00"}, {}, false, 2,
                 "2099-12-31T23:59:59"},
        ExitCase{"ListToAFullDisk", {"list", "{project}", "--json"}, {}, true, 1, "Cannot write the output"},
        ExitCase{"QueryToAFullDisk", {"card", "{project}", "--display", "1", "query"}, {}, true, 1,
                 "Cannot write the output"},
        ExitCase{"HelpToAFullDisk", {"--help"}, {}, true, 1, "cannot write the output"}),
    [](const testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

} // namespace
