// The files a script hands to set-text are opened as pictures are: a regular
// file only, judged on the descriptor that is read, its size bound first. A
// FIFO, a device or a folder is refused at once, in the run's language.
#include "InstalledProgram.h"

#include "uFlashTextRegionInfo.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CliTest;

namespace {

struct InputCase
{
    const char *name;
    const char *option;
    // Makes the input in the folder and gives its name.
    std::function<QString(const QString &folder)> make;
    const char *language;
    const char *said;
};

void PrintTo(const InputCase &c, std::ostream *os)
{
    *os << c.name;
}

QString fifo(const QString &folder)
{
    const QString name = folder + QStringLiteral("/price.fifo");
    EXPECT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    return name;
}

// Larger than the bound, yet made at once: a sparse file.
QString oversized(const QString &folder)
{
    const QString name = folder + QStringLiteral("/huge.txt");
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, 64 * 1024 * 1024 + 1), 0);
    ::close(fd);
    return name;
}

class CliInputFile : public testing::TestWithParam<InputCase>
{
protected:
    CliInputFile()
    {
        folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
            addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Price"))
                .SetRtfText(redTextRtf(QStringLiteral("9.99")));
        });
    }

    ProgramFolder folder;
};

TEST_P(CliInputFile, IsRefusedWithinSecondsInTheRunsLanguage)
{
    const InputCase &c = GetParam();
    folder.selectLanguage(c.language);
    const QString input = c.make(folder.path());
    const QByteArray projectBefore = TestSupport::readFile(folder.projectFile());
    const QStringList arguments = {"set-text", folder.projectFile(), "--display", "1", "--program", "1",
                                   "--region", "Price", QString::fromLatin1(c.option), input};

    // The program itself: a read that blocked or went on without end is
    // ended after the bound, and cannot hold the test.
    const InstalledProgram program(folder);
    QElapsedTimer clock;
    clock.start();
    const CallResult result = program.run(arguments, {}, {}, 30000);

    EXPECT_EQ(result.status, CliExit::BadInput) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.said))) << result.err.toStdString();
    EXPECT_LT(clock.elapsed(), 10000) << "refused at once, not after reading";
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, CliInputFile,
    testing::Values(
        InputCase{"FifoAsTextFile", "--text-file", fifo, "en.xml", "is not a regular file"},
        InputCase{"FifoAsRtf", "--rtf", fifo, "en.xml", "is not a regular file"},
        InputCase{"EndlessDevice", "--text-file", [](const QString &) { return QStringLiteral("/dev/zero"); }, "en.xml",
                  "is not a regular file"},
        InputCase{"EndlessDeviceInChinese", "--text-file", [](const QString &) { return QStringLiteral("/dev/zero"); },
                  "zh-CN.xml", "不是普通文件"},
        InputCase{"Folder", "--rtf", [](const QString &folder) { return folder; }, "en.xml", "is not a regular file"},
        InputCase{"LargerThanTheBound", "--text-file", oversized, "en.xml", "is larger than 64 MB"}),
    [](const testing::TestParamInfo<InputCase> &info) { return std::string(info.param.name); });

} // namespace
