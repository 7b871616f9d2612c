/*
 * Runs OfficeConverter against a shell script written into a temporary folder and judges each
 * conversion by what the script leaves on disk. A new converter is built for each conversion,
 * while the profile, the noted arguments and the output folder keep fixed paths, so within a test
 * one conversion finds what the last one left. The script overwrites its notes at each run, so
 * arguments must be read after the conversion in question and before the next. Having no arguments
 * to read counts as proof that the script did not start.
 */
#include "OfficeConverter.h"
#include "QvError.h"
#include "TestSupport.h"
#include "WorkbookFixtures.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// The converter as the imports use it, with a script in place of LibreOffice
// that notes its arguments and writes a result, so that what reaches
// LibreOffice, and what never does, can be seen.

namespace {

// The eight bytes that open an OLE compound file, the container of binary .doc and .xls documents.
// A hex digit typed straight after the last escape would be read as part of it.
const QByteArray CompoundFileSignature = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

class OfficeConverterTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Notes its arguments, one a line, and writes "<outdir>/<base>.<format>".
    QString fakeOffice() const
    {
        const QString script = path(QStringLiteral("fake-office"));
        // The loop shifts by one until a single argument is left, so the input has to come last.
        // With "--convert-to rtf --outdir /t/out /t/out/letter.doc" it ends with format=rtf and
        // outdir=/t/out, and copies the input to /t/out/letter.rtf. The result is the input byte
        // for byte, which lets a test tell which bytes were converted.
        TestSupport::writeFile(script, "#!/bin/sh\n"
                                       "printf '%s\\n' \"$@\" > '" + path(QStringLiteral("arguments")).toUtf8() + "'\n"
                                       "while [ $# -gt 1 ]; do\n"
                                       "  case \"$1\" in --convert-to) format=$2;; --outdir) outdir=$2;; esac\n"
                                       "  shift\n"
                                       "done\n"
                                       "base=$(basename \"$1\"); cp \"$1\" \"$outdir/${base%.*}.$format\"\n");
        // The script is started as a program, so it needs the execute bit, and it must exist
        // before its permissions can be set.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    // Skipping empty parts drops the one after the last newline. An empty argument would vanish
    // here too, and one holding a newline would count as two.
    QStringList arguments() const
    {
        return QString::fromUtf8(TestSupport::readFile(path(QStringLiteral("arguments")))).split(QLatin1Char('\n'),
                                                                                               Qt::SkipEmptyParts);
    }
    // Relies on the profile option being the first argument. The check for an empty list is needed
    // because first() may not be called on one.
    QString profileArgument() const
    {
        const QStringList given = arguments();
        return given.isEmpty() ? QString() : given.first();
    }
    // The fixture leaves this folder unmade, so a first conversion normally starts without a
    // profile.
    QString keptProfile() const { return path(QStringLiteral("profile")); }
    OfficeConverter converter() const { return OfficeConverter(fakeOffice(), std::chrono::seconds(30), keptProfile()); }
    QString output() const { return path(QStringLiteral("out")); }

    // The script's cp needs the folder to exist. A fatal failure in SetUp keeps the test body from
    // running.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(output())); }

    QTemporaryDir m_folder;
};

// Goes through a file because writeZip writes to a path. The one name can be reused, as the bytes
// are read back before returning.
QByteArray zipOf(const QList<WorkbookFixtures::Part> &parts, const QTemporaryDir &folder)
{
    const QString file = folder.filePath(QStringLiteral("zip"));
    WorkbookFixtures::writeZip(file, parts);
    return TestSupport::readFile(file);
}

struct DocumentCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    const char *fileName;
    // A function, not the bytes themselves: the cases are built when the tests are registered,
    // before a fixture has a folder to make a zip in.
    std::function<QByteArray(const QTemporaryDir &)> content;
    bool accepted;
};

class OfficeDocumentKindTest : public OfficeConverterTest, public testing::WithParamInterface<DocumentCase>
{
};

} // namespace

// A document that is not what its name says is refused before LibreOffice
// starts (it would spend its whole start to say the same); one that is goes
// on to LibreOffice.
TEST_P(OfficeDocumentKindTest, IsJudgedBeforeTheConverterStarts)
{
    const DocumentCase &c = GetParam();
    const QString source = path(QString::fromLatin1(c.fileName));
    TestSupport::writeFile(source, c.content(m_folder));
    // Stays empty unless the conversion throws, so an accepted document is one that leaves it so.
    QString error;
    try {
        converter().Convert(source, QStringLiteral("rtf"), output());
    } catch (const QvError &refused) {
        error = refused.message();
    }
    if (c.accepted) {
        EXPECT_EQ(error, QString());
        // The lack of an error alone would also fit a converter that returned without starting
        // anything.
        EXPECT_FALSE(arguments().isEmpty()) << "the converter did not run";
    } else {
        // The message gives the file's name without its folder and in its own case.
        EXPECT_EQ(error, QStringLiteral("“%1”已损坏或不是此类文档。").arg(QString::fromLatin1(c.fileName)));
        EXPECT_TRUE(arguments().isEmpty()) << "the converter ran for a refused document";
    }
}

// The pairs show what decides. A .docx needs more than the zip signature, and its main part must
// be Word's; the capitals of "letter.DOCX" do no harm. An .xlsx with its workbook part is still
// refused for want of [Content_Types].xml. A .doc may be a compound file or RTF, but not plain
// text. For an .xls, seven bytes of the signature are too few, while all eight followed by "rest"
// are enough, so nothing after them is judged.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, OfficeDocumentKindTest,
    testing::Values(
        DocumentCase{"DocxNoZip", "broken.docx", [](const QTemporaryDir &) { return QByteArray("PK\x03\x04 cut"); }, false},
        DocumentCase{"DocxOfAWorkbook", "book.docx",
                     [](const QTemporaryDir &folder) {
                         return zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                       {QStringLiteral("xl/workbook.xml"), "<workbook/>"}},
                                      folder);
                     },
                     false},
        DocumentCase{"Docx", "letter.DOCX",
                     [](const QTemporaryDir &folder) {
                         return zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                       {QStringLiteral("word/document.xml"), "<document/>"}},
                                      folder);
                     },
                     true},
        DocumentCase{"XlsxWithoutContentTypes", "book.xlsx",
                     [](const QTemporaryDir &folder) {
                         return zipOf({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}}, folder);
                     },
                     false},
        DocumentCase{"DocOfText", "letter.doc", [](const QTemporaryDir &) { return QByteArray("Dear user"); }, false},
        DocumentCase{"Doc", "letter.doc",
                     [](const QTemporaryDir &) { return CompoundFileSignature + QByteArray(504, '\0'); }, true},
        DocumentCase{"DocOfRtf", "letter.doc", [](const QTemporaryDir &) { return QByteArray("{\\rtf1 Hi}"); }, true},
        DocumentCase{"XlsTruncatedSignature", "book.xls",
                     [](const QTemporaryDir &) { return CompoundFileSignature.left(7); }, false},
        DocumentCase{"Xls", "book.xls", [](const QTemporaryDir &) { return CompoundFileSignature + "rest"; }, true}),
    [](const testing::TestParamInfo<DocumentCase> &info) { return std::string(info.param.name); });

// LibreOffice converts a copy of the bytes judged, never the user's file
// by its name (which might have changed since it was judged).
TEST_F(OfficeConverterTest, TheConverterReadsACopyOfTheBytesJudged)
{
    const QString source = path(QStringLiteral("letter.doc"));
    const QByteArray bytes = CompoundFileSignature + "content";
    TestSupport::writeFile(source, bytes);
    const QString result = converter().Convert(source, QStringLiteral("rtf"), output());
    // The input is the last argument. If nothing ran, the index is -1, for which value() gives an
    // empty string where at() would fail.
    const QString converted = arguments().value(arguments().size() - 1);
    EXPECT_NE(QFileInfo(converted).absoluteFilePath(), QFileInfo(source).absoluteFilePath());
    // The copy lies directly in the output folder, beside the result.
    EXPECT_EQ(QFileInfo(converted).absolutePath(), QFileInfo(output()).absoluteFilePath());
    // The script only copies, so equal bytes here mean that it was given the content of the
    // source.
    EXPECT_EQ(TestSupport::readFile(result), bytes);
}

// The profile is made once and kept; a conversion while another holds it
// takes a new one of its own and removes it afterwards.
TEST_F(OfficeConverterTest, OneProfileServesEveryConversionUnlessItIsInUse)
{
    const QString source = path(QStringLiteral("letter.doc"));
    TestSupport::writeFile(source, CompoundFileSignature);
    const QString kept = QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(keptProfile()).toString();

    converter().Convert(source, QStringLiteral("rtf"), output());
    EXPECT_EQ(profileArgument(), kept);
    // The first conversion found no profile and this one finds the one in use before; both must
    // name the same folder.
    converter().Convert(source, QStringLiteral("rtf"), output());
    EXPECT_EQ(profileArgument(), kept);

    // The name must match the lock the converter takes, or the profile would look free. The lock
    // is held until the test ends, so it covers the third conversion.
    QLockFile otherConversion(keptProfile() + QStringLiteral(".lock"));
    ASSERT_TRUE(otherConversion.tryLock(0));
    converter().Convert(source, QStringLiteral("rtf"), output());
    const QString own = QUrl(profileArgument().section(QLatin1Char('='), 1)).toLocalFile();
    EXPECT_NE(profileArgument(), kept);
    // Without this check an empty path would pass the next one, since no file exists under it.
    EXPECT_FALSE(own.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(own)) << "a conversion's own profile was left behind";
}

// LibreOffice runs seconds of graphics self-tests on every headless start
// unless its profile records a last version it ran; the settings it keeps
// there stay as they were.
TEST_F(OfficeConverterTest, TheProfileSparesLibreOfficeItsSelfTests)
{
    const QString source = path(QStringLiteral("letter.doc"));
    TestSupport::writeFile(source, CompoundFileSignature);
    const QString settings = keptProfile() + QStringLiteral("/user/registrymodifications.xcu");
    // The settings are there before the first conversion, so the converter has to add to a file
    // and not write a new one.
    ASSERT_TRUE(QDir().mkpath(keptProfile() + QStringLiteral("/user")));
    const QByteArray kept = R"(<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale"><value>zh-CN</value></prop></item>)";
    TestSupport::writeFile(settings, "<?xml version=\"1.0\"?>\n<oor:items xmlns:oor=\"x\">\n" + kept + "\n</oor:items>\n");

    converter().Convert(source, QStringLiteral("rtf"), output());
    // The second run meets the entry made by the first; the count of 1 below shows that it is not
    // added again.
    converter().Convert(source, QStringLiteral("rtf"), output());
    const QByteArray written = TestSupport::readFile(settings);
    EXPECT_TRUE(written.contains(kept)) << written.toStdString();
    EXPECT_EQ(written.count("<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>99.9</value>"), 1)
        << written.toStdString();
    // The closing tag still ends the file, so the new entry went in before it.
    EXPECT_TRUE(written.endsWith("</oor:items>\n"));
}
