/*
 * Writes small INI files to a temporary folder, reads or changes them through IniFile and compares
 * values or the exact bytes after save(). Changes stay in memory until save() is called. The byte
 * comparisons pin down what a save must leave alone: comments, blank lines, order and line ends.
 */
#include "IniFile.h"

#include "AnsiCodec.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    void write(const QByteArray &bytes) { TestSupport::writeFile(path, bytes); }
    QByteArray read() const { return TestSupport::readFile(path); }

    QTemporaryDir dir;
    // Initialised from `dir`, so it has to be declared after it. The file does not exist until
    // write() or a save creates it.
    QString path = QDir(dir.path()).filePath(QStringLiteral("test.ini"));
};

} // namespace

TEST_F(IniFileTest, ReadsValuesAndSectionsInOrderIgnoringCase)
{
    write("; comment\r\n[Defines]\r\n简体中文 = zh-CN.xml\r\nEnglish=en.xml\r\n\r\n[Selected]\r\nIndex=2\r\n");
    const IniFile ini(path);
    // The blanks around the first "=" belong to neither key nor value.
    const QList<std::pair<QString, QString>> defines = ini.sectionValues(QStringLiteral("defines"));
    ASSERT_EQ(defines.size(), 2);
    EXPECT_EQ(defines.at(0), std::pair(QStringLiteral("简体中文"), QStringLiteral("zh-CN.xml")));
    EXPECT_EQ(defines.at(1), std::pair(QStringLiteral("English"), QStringLiteral("en.xml")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("SELECTED"), QStringLiteral("index"), 0), 2);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Selected"), QStringLiteral("Missing"), -1), -1);
    EXPECT_EQ(ini.readString(QStringLiteral("Nowhere"), QStringLiteral("Index"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(IniFileTest, WritingChangesOnlyTheValuesLine)
{
    write("; comment\r\n[Defines]\r\nB=b.xml\r\nA=a.xml\r\n\r\n[Selected]\r\nIndex=2\r\nOther=x\r\n");
    IniFile ini(path);
    ini.writeString(QStringLiteral("Selected"), QStringLiteral("Index"), QStringLiteral("1"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read(), QByteArray("; comment\r\n[Defines]\r\nB=b.xml\r\nA=a.xml\r\n\r\n[Selected]\r\nIndex=1\r\nOther=x\r\n"));
}

TEST_F(IniFileTest, AddsMissingKeysAndSectionsKeepingLineEnds)
{
    write("[Defines]\nA=a.xml\n\n[Other]\nK=v\n");
    IniFile ini(path);
    ini.writeString(QStringLiteral("Defines"), QStringLiteral("B"), QStringLiteral("b.xml"));
    ini.writeString(QStringLiteral("Selected"), QStringLiteral("Index"), QStringLiteral("0"));
    ASSERT_TRUE(ini.save());
    // B goes right after the last key of its section, before the blank line, and the new section
    // goes to the end. Both take the LF line ends of the file.
    EXPECT_EQ(read(), QByteArray("[Defines]\nA=a.xml\nB=b.xml\n\n[Other]\nK=v\n[Selected]\nIndex=0\n"));
}

TEST_F(IniFileTest, ReadsCodePage936AndWritesUtf8)
{
    write(AnsiCodec::encode(QStringLiteral("[Defines]\r\n英文=en.xml\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("Defines"), QStringLiteral("英文")), QStringLiteral("en.xml"));
    // Nothing was changed, yet saving converts the file from code page 936 to UTF-8.
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read(), QStringLiteral("[Defines]\r\n英文=en.xml\r\n").toUtf8());
}

TEST_F(IniFileTest, AMissingFileReadsEmptyAndIsCreatedOnSave)
{
    IniFile ini(path);
    EXPECT_TRUE(ini.sectionValues(QStringLiteral("Defines")).isEmpty());
    ini.writeString(QStringLiteral("Selected"), QStringLiteral("Index"), QStringLiteral("3"));
    ASSERT_TRUE(ini.save());
    // With no line ends to copy, a new file gets CRLF.
    EXPECT_EQ(read(), QByteArray("[Selected]\r\nIndex=3\r\n"));
}
