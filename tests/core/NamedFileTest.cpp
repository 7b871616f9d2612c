/*
 * Checks reading a whole file by name under a size limit. Read and ReadIfPresent are tried on the
 * same files: they agree on a regular file and on refusals, and part ways on a missing one. The
 * refusals run once for each entry of a shared table of hostile files.
 */
#include "NamedFile.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr qint64 Bound = 1024;

class NamedFileTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

// Gives each hostile file of the table the fixture's temporary folder to be made in.
class HostileNamedFile : public NamedFileTest, public testing::WithParamInterface<TestSupport::HostileFile>
{
};

} // namespace

TEST_F(NamedFileTest, ReadsARegularFileWhole)
{
    TestSupport::writeFile(path(QStringLiteral("a.rtf")), "{\\rtf1 a}");
    EXPECT_EQ(NamedFile::Read(path(QStringLiteral("a.rtf")), Bound), QByteArray("{\\rtf1 a}"));
    EXPECT_EQ(NamedFile::ReadIfPresent(path(QStringLiteral("a.rtf")), Bound), QByteArray("{\\rtf1 a}"));
}

TEST_F(NamedFileTest, AMissingFileIsNamedOrLeftOut)
{
    const QString missing = path(QStringLiteral("gone.rtf"));
    EXPECT_EQ(TestSupport::errorOf([&] { NamedFile::Read(missing, Bound); }),
              QStringLiteral("文件“%1”不存在。").arg(missing));
    // A missing file is no error here, but the result is no value at all, which differs from the
    // empty content of an empty file.
    EXPECT_EQ(NamedFile::ReadIfPresent(missing, Bound), std::nullopt);
}

// Refused through the descriptor that judged it, in the user's words, at
// once: nothing waits in a FIFO or reads a device without end.
TEST_P(HostileNamedFile, IsRefusedSayingWhy)
{
    const QString file = path(QStringLiteral("hostile"));
    ASSERT_TRUE(GetParam().make(file));
    // The limit is worded in whole megabytes, so the bound of 1024 bytes reads as 1 MB.
    const QString why = GetParam().oversized
                            ? QStringLiteral("文件“%1”太大：最多可读取1 MB。").arg(file)
                            : QStringLiteral("“%1”不是普通文件（而是文件夹、设备或管道），不能读取。").arg(file);
    const TestSupport::FifoWatchdog watchdog(file, "reading a named file");
    EXPECT_EQ(TestSupport::errorOf([&] { NamedFile::Read(file, Bound); }), why);
    EXPECT_EQ(TestSupport::errorOf([&] { NamedFile::ReadIfPresent(file, Bound); }), why);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileNamedFile, testing::ValuesIn(TestSupport::hostileFiles(Bound)),
                         [](const auto &info) { return std::string(info.param.name); });
