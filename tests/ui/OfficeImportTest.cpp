#include "MainFormTestSupport.h"
#include "Mebibytes.h"
#include "OfficeConverter.h"
#include "ShippedLanguage.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "WorkbookFixtures.h"
#include "main.h"
#include "uDialogImportExcel.h"
#include "uDialogRtfEditor.h"
#include "EasyOleRichEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextTable>

#include <functional>
#include <memory>
#include <string_view>


// Word documents and workbooks go through the real LibreOffice. Each
// conversion starts it once (the first one makes its profile too), so these
// tests are few: the fixtures under
// tests/ui/office were written by LibreOffice from the flat documents beside
// them (soffice --convert-to docx welcome.fodt; --convert-to xls prices.fods).

namespace {

QString fixture(const char *name)
{
    return QDir(TestSupport::sourceDir()).filePath(QStringLiteral("tests/ui/office/") + QString::fromLatin1(name));
}

QTextTable *firstTable(QTextDocument &document)
{
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

QString cellText(QTextTable &table, int row, int column)
{
    const QTextTableCell cell = table.cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// The temporary folders the imports made and left behind.
QStringList leftoverImportFolders()
{
    return QDir::temp().entryList({QStringLiteral("qv-import-*"), QStringLiteral("qv-office-*")}, QDir::Dirs);
}

// Points the system's temporary folder (TMPDIR, read afresh by Qt on every
// use) at a folder of the test's own, so that imports run at the same time by
// other test programs do not count as this test's leftovers.
class PrivateTemporaryFolder
{
public:
    PrivateTemporaryFolder() : m_before(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_folder.path().toLocal8Bit()); }
    ~PrivateTemporaryFolder()
    {
        if (m_before.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_before);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_before;
};

// Whether a process runs; a zombie that nobody has reaped yet does not.
bool processRuns(pid_t pid)
{
    const QByteArray stat = TestSupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && end + 2 < stat.size() && stat.at(end + 2) != 'Z';
}

} // namespace

class OfficeImportTest : public MainFormWithProgramTest
{
protected:
    void SetUp() override
    {
        MainFormWithProgramTest::SetUp();
        editor = DlgRtfEditor;
        editor->show();
        editor->edtRegionText->textCursor().insertText(QStringLiteral("before|"));
        m_temporaryFolder = std::make_unique<PrivateTemporaryFolder>();
    }
    void TearDown() override
    {
        editor->hide();
        EXPECT_EQ(leftoverImportFolders(), QStringList());
        m_temporaryFolder.reset();
        MainFormWithProgramTest::TearDown();
    }

    QString text() const { return editor->Document().GetText(); }
    QString file(const char *name) const { return QDir(m_folder.path()).filePath(QString::fromLatin1(name)); }
    // A converter that runs `body` as a shell script in place of LibreOffice.
    QString converterScript(const QByteArray &body) const
    {
        const QString script = file("fake-office");
        TestSupport::writeFile(script, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    // A converter that starts a child and waits for it: a minute, far beyond
    // any time limit of the tests.
    QString hangingConverter() const
    {
        return converterScript("sleep 60 &\necho $! > '" + file("child.pid").toUtf8() + "'\nwait");
    }
    // Whether the hanging converter's child runs.
    bool converterChildRuns() const
    {
        bool ok = false;
        const pid_t child = pid_t(TestSupport::readFile(file("child.pid")).trimmed().toInt(&ok));
        return ok && processRuns(child);
    }

    TDlgRtfEditor *editor = nullptr;
    std::unique_ptr<PrivateTemporaryFolder> m_temporaryFolder;
};

// The document's paragraphs stay paragraphs: neither its first nor its last
// runs into the text around the caret. Needs LibreOffice (the set-up scripts
// install it).
TEST_F(OfficeImportTest, AWordDocumentIsInsertedAtTheCaretAsParagraphsOfItsOwn)
{
    ASSERT_TRUE(OfficeConverter().IsAvailable()) << "LibreOffice is not installed";
    QTextCursor caret = editor->edtRegionText->textCursor();
    caret.insertText(QStringLiteral("今日价格"));
    caret.setPosition(QStringLiteral("before|").size());
    editor->edtRegionText->setTextCursor(caret);

    editor->ImportWord(fixture("welcome.docx"));

    EXPECT_TRUE(m_ui->messages.isEmpty()) << m_ui->messages.value(0).text.toStdString();
    EXPECT_EQ(text().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("before|"), QStringLiteral("Welcome to Quorvel"), QStringLiteral("欢迎光临"),
                           QStringLiteral("今日价格")}))
        << text().toStdString();
    EXPECT_EQ(editor->edtRegionText->textCursor().block().text(), QStringLiteral("欢迎光临"));
}

TEST_F(OfficeImportTest, AnOldWorkbooksChosenSheetBecomesATable)
{
    QStringList sheets;
    QString counts;
    editor->ExecDialog = [&](QDialog &dialog) {
        auto &sheetDialog = static_cast<TDlgImportExcel &>(dialog);
        for (int i = 0; i < sheetDialog.cmbSheetNames->count(); ++i)
            sheets.append(sheetDialog.cmbSheetNames->itemText(i));
        sheetDialog.show(); // the counts of the first sheet show as it opens
        counts = sheetDialog.edtRowCount->text() + QLatin1Char('x') + sheetDialog.edtColumnCount->text();
        return int(QDialog::Accepted);
    };
    editor->ImportExcel(fixture("prices.xls"));
    EXPECT_TRUE(m_ui->messages.isEmpty()) << m_ui->messages.value(0).text.toStdString();
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("价格"), QStringLiteral("Notes"), QStringLiteral("Empty")}));
    EXPECT_EQ(counts, QStringLiteral("3x2"));
    QTextTable *table = firstTable(editor->Document().document());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 2);
    EXPECT_EQ(cellText(*table, 0, 0), QStringLiteral("品名"));
    EXPECT_EQ(cellText(*table, 1, 0), QStringLiteral("苹果"));
    EXPECT_EQ(cellText(*table, 1, 1), QStringLiteral("3.5"));
    EXPECT_EQ(cellText(*table, 2, 1), QStringLiteral("12"));
}

TEST_F(OfficeImportTest, ADamagedWordDocumentSaysSoAndChangesNothing)
{
    const QString broken = QDir(m_folder.path()).filePath(QStringLiteral("broken.docx"));
    TestSupport::writeFile(broken, TestSupport::readFile(fixture("welcome.docx")).left(2000));
    editor->ImportWord(broken);
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Warning);
    // LibreOffice is there: the reason is the document, not the installation.
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("无法读取Word文档！>> “broken.docx”已损坏或不是此类文档。"));
    EXPECT_EQ(text(), QStringLiteral("before|"));
}

TEST_F(OfficeImportTest, WithoutLibreOfficeEveryImportWarns)
{
    editor->SetOfficeConverter(OfficeConverter(QStringLiteral("/nonexistent/soffice")));
    editor->ImportWord(fixture("welcome.docx"));
    editor->ImportExcel(fixture("prices.xls"));
    ASSERT_EQ(m_ui->messages.size(), 2);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("无法读取Word文档，请确认是否安装了Word！"));
    EXPECT_EQ(m_ui->messages[1].text, QStringLiteral("无法读取Excel文档！>> 没有找到LibreOffice，无法导入此文档。"));
    EXPECT_EQ(text(), QStringLiteral("before|"));
}

TEST_F(OfficeImportTest, AConverterThatHangsIsKilledWithItsChildrenAtTheTimeLimit)
{
    editor->SetOfficeConverter(OfficeConverter(hangingConverter(), std::chrono::milliseconds(800)));
    QElapsedTimer timer;
    timer.start();
    editor->ImportWord(fixture("welcome.docx"));
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(m_ui->messageTexts(), QStringList{QStringLiteral("无法读取Word文档！>> LibreOffice在1秒内没有完成转换。")});
    EXPECT_EQ(text(), QStringLiteral("before|"));
    EXPECT_FALSE(converterChildRuns()) << "the converter's child still runs";
}

// A time limit that runs out before the converter has even started is a time
// limit all the same: the converter and whatever it started end with it.
TEST_F(OfficeImportTest, AConverterOutOfTimeBeforeItStartedEndsWithItsChildren)
{
    editor->SetOfficeConverter(OfficeConverter(hangingConverter(), std::chrono::milliseconds(0)));
    editor->ImportWord(fixture("welcome.docx"));
    EXPECT_EQ(m_ui->messageTexts(), QStringList{QStringLiteral("无法读取Word文档！>> LibreOffice在0秒内没有完成转换。")});
    EXPECT_TRUE(TestSupport::waitUntil("the converter's child to end", [&] { return !converterChildRuns(); }));
}

// A conversion shows its progress in a window of its own, with Cancel, while
// the program keeps drawing; Cancel ends the converter and every process it
// started, and the import ends without a word and without a change.
TEST_F(OfficeImportTest, CancellingAConversionEndsTheConverter)
{
    editor->SetOfficeConverter(OfficeConverter(hangingConverter(), std::chrono::seconds(30)));
    bool shown = false;
    whenModalShown<QDialog>(editor, [&](QDialog &progress) {
        shown = true;
        EXPECT_EQ(progress.objectName(), QStringLiteral("OfficeConversionProgress"));
        EXPECT_TRUE(progress.findChild<QLabel *>()->text().contains(QStringLiteral("welcome.docx")));
        WidgetTextFit::ExpectTextsFit(progress, "converting");
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // Once the converter runs, so that Cancel has a process to end.
        ASSERT_TRUE(TestSupport::waitUntil("the converter's child to start", [&] { return converterChildRuns(); }));
        progress.findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
    });
    editor->ImportWord(fixture("welcome.docx"));
    EXPECT_TRUE(shown) << "no progress window";
    EXPECT_EQ(m_ui->messageTexts(), QStringList());
    EXPECT_EQ(text(), QStringLiteral("before|"));
    EXPECT_FALSE(converterChildRuns()) << "the converter's child still runs";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Each way a conversion can fail says its own reason, and only a missing
// LibreOffice asks for it to be installed.
TEST_F(OfficeImportTest, AFailedWordImportSaysTheRealReason)
{
    const QString tooLarge = file("large.docx");
    QFile large(tooLarge);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(65 * MiB));
    large.close();
    const QString started = file("started");
    const QString notAZip = file("not-a-zip.docx");
    TestSupport::writeFile(notAZip, TestSupport::readFile(fixture("welcome.docx")).left(2000));
    const QString notACompoundFile = file("plain-text.doc");
    TestSupport::writeFile(notACompoundFile, "Dear user,");
    const struct
    {
        const char *name;
        QByteArray script;
        QString document;
        QString message;
    } cases[] = {
        {"the converter fails with its error", "echo 'Warning: failed to launch javaldx' >&2\necho 'Error: no filter' >&2\nexit 3",
         fixture("welcome.docx"), QStringLiteral("无法读取Word文档！>> LibreOffice无法转换此文档。\r\n>>LibreOffice: Error: no filter")},
        {"the converter writes nothing", "exit 0", fixture("welcome.docx"),
         QStringLiteral("无法读取Word文档！>> LibreOffice没有写出转换结果：文档已损坏或不是此类文档。")},
        {"the document is too large", "touch '" + started.toUtf8() + "'", tooLarge,
         QStringLiteral("无法读取Word文档！>> 文件太大（65 MB）：最多可导入64 MB的文件。")},
        {"the document is a folder", "touch '" + started.toUtf8() + "'", m_folder.path(),
         QStringLiteral("无法读取Word文档！>> 无法读取文件：") + m_folder.path()},
        {"a .docx that is no zip file", "touch '" + started.toUtf8() + "'", notAZip,
         QStringLiteral("无法读取Word文档！>> “not-a-zip.docx”已损坏或不是此类文档。")},
        {"a .doc that is no compound file", "touch '" + started.toUtf8() + "'", notACompoundFile,
         QStringLiteral("无法读取Word文档！>> “plain-text.doc”已损坏或不是此类文档。")},
    };
    for (const auto &c : cases) {
        m_ui->messages.clear();
        editor->SetOfficeConverter(OfficeConverter(converterScript(c.script)));
        editor->ImportWord(c.document);
        EXPECT_EQ(m_ui->messageTexts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(text(), QStringLiteral("before|")) << c.name;
    }
    EXPECT_FALSE(QFile::exists(started)) << "a converter was started for a file refused before";
}

namespace {

// What the sheet dialog showed, and the user's answer: OK when it was enabled.
struct SheetDialogSeen
{
    bool shown = false;
    QString counts;
    QString note;
    bool okEnabled = false;
    bool cursorWhileChoosing = false;
};

std::function<int(QDialog &)> answerSheetDialog(SheetDialogSeen &seen)
{
    return [&seen](QDialog &dialog) {
        auto &sheets = static_cast<TDlgImportExcel &>(dialog);
        sheets.show();
        seen.shown = true;
        seen.counts = sheets.edtRowCount->text() + QLatin1Char('x') + sheets.edtColumnCount->text();
        if (const auto *note = sheets.findChild<QLabel *>(QStringLiteral("LabelNote")))
            seen.note = note->text();
        seen.okEnabled = sheets.btnOK->isEnabled();
        seen.cursorWhileChoosing = QApplication::overrideCursor() != nullptr;
        return int(seen.okEnabled ? QDialog::Accepted : QDialog::Rejected);
    };
}

using namespace WorkbookFixtures;

QByteArray cellsOf(int rows, int columns)
{
    return grid(rows, columns, [](int row, int column) { return inlineCell(cellName(row, column)); });
}

// A hostile or awkward workbook, what the import does with it in each
// shipped language, and the rows of the table it inserts (none: no table).
struct WorkbookCase
{
    const char *name;
    std::function<void(const QString &fileName)> write;
    const char *chinese;
    const char *english;
    int tableRows;
};

const WorkbookCase WorkbookCases[] = {
    {"one text of 8 M characters that 64 × 64 cells show",
     [](const QString &fileName) {
         writeZip(fileName, oneSheet(grid(64, 64, [](int, int) { return sharedCell(0); }),
                                     "<si><t>" + QByteArray(8 * MiB, 'x') + "</t></si>"));
     },
     "无法读取Excel文档！>> Excel文档的单元格文字太长：每个单元格最多32767个字符。",
     "Cannot read the Excel workbook! >> A cell of the Excel workbook holds too much text: at most 32767 characters "
     "per cell.",
     0},
    {"a sheet that unpacks to 65 MB",
     [](const QString &fileName) { writeZip(fileName, oneSheet(cellsOf(1, 1) + QByteArray(65 * MiB, ' '))); },
     "无法读取Excel文档！>> Excel文档太大：解压后超过64 MB。",
     "Cannot read the Excel workbook! >> The Excel workbook is too large: it unpacks to more than 64 MB.", 0},
    {"a file of 65 MB",
     [](const QString &fileName) {
         QFile file(fileName);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(65 * MiB));
     },
     "无法读取Excel文档！>> 文件太大（65 MB）：最多可导入64 MB的文件。",
     "Cannot read the Excel workbook! >> The file is too large (65 MB): at most 64 MB can be imported.", 0},
    {"a file that is no zip file",
     [](const QString &fileName) { TestSupport::writeFile(fileName, "PK\x03\x04 and then nothing"); },
     "无法读取Excel文档！>> Excel文档已损坏：不是zip文件。",
     "Cannot read the Excel workbook! >> The Excel workbook is damaged: it is not a zip file.", 0},
    {"a workbook without cells", [](const QString &fileName) { writeZip(fileName, oneSheet(QByteArray())); },
     "Excel文档中没有可导入的内容。", "The Excel workbook holds nothing to import.", 0},
    {"5,000 rows of 2 columns", [](const QString &fileName) { writeZip(fileName, oneSheet(cellsOf(5000, 2))); },
     nullptr, nullptr, 1000},
    {"65 columns", [](const QString &fileName) { writeZip(fileName, oneSheet(cellsOf(3, 65))); }, nullptr, nullptr, 0},
};

} // namespace

// Each case, in both shipped languages: a clear message, or the sheet dialog
// saying what the import takes of a sheet beyond a table's limits; never a
// crash, and the document changes only by the table the dialog promised.
TEST_F(OfficeImportTest, HostileWorkbooksGiveAMessageOrTheRowsThatFit)
{
    editor->SetOfficeConverter(OfficeConverter(QStringLiteral("/nonexistent/soffice")));
    for (const WidgetTextFit::Language &language : {WidgetTextFit::Chinese, WidgetTextFit::English}) {
        const TestSupport::ScopedShippedLanguage texts(language.systemLanguageId);
        ASSERT_TRUE(texts.loaded());
        const bool english = language.systemLanguageId == WidgetTextFit::English.systemLanguageId;
        for (const WorkbookCase &c : WorkbookCases) {
            const std::string name = std::string(c.name) + ", " + language.name;
            // The large file is an old workbook: refused before any converter runs.
            const QString workbook = file(std::string_view(c.name) == "a file of 65 MB" ? "book.xls" : "book.xlsx");
            QFile::remove(workbook);
            c.write(workbook);
            m_ui->messages.clear();
            bool cursorWhileWarning = false;
            m_ui->whileMessageShown = [&] { cursorWhileWarning = QApplication::overrideCursor() != nullptr; };
            editor->Document().Clear();
            SheetDialogSeen seen;
            editor->ExecDialog = answerSheetDialog(seen);
            editor->ImportExcel(workbook);

            const char *expected = english ? c.english : c.chinese;
            EXPECT_EQ(m_ui->messageTexts(), expected ? QStringList{QString::fromUtf8(expected)} : QStringList()) << name;
            EXPECT_EQ(seen.shown, !expected) << name;
            EXPECT_FALSE(seen.cursorWhileChoosing || cursorWhileWarning) << name << ": a wait cursor over a question";
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
            QTextTable *table = firstTable(editor->Document().document());
            EXPECT_EQ(table ? table->rows() : 0, c.tableRows) << name;
        }
    }
    m_ui->whileMessageShown = nullptr;
    editor->ExecDialog = [](QDialog &dialog) { return dialog.exec(); };
}

// The sheet dialog tells the limits of a table and what the import takes.
TEST_F(OfficeImportTest, TheSheetDialogShowsTheLimitAndOffersTheRowsThatFit)
{
    const struct
    {
        const char *name;
        QByteArray sheetData;
        QString counts;
        QString note;
        bool ok;
    } cases[] = {
        {"within the limits", cellsOf(3, 2), QStringLiteral("3x2"), QString(), true},
        {"5,000 rows", cellsOf(5000, 2), QStringLiteral("5000x2"),
         QStringLiteral("表格最多1000行、64列、4096个单元格、262144个字符：\n只导入前1000行。"), true},
        {"65 columns", cellsOf(3, 65), QStringLiteral("3x65"),
         QStringLiteral("表格最多1000行、64列、4096个单元格、262144个字符：\n此工作表无法导入。"), false},
    };
    for (const auto &c : cases) {
        const QString workbook = file("sheet.xlsx");
        QFile::remove(workbook);
        writeZip(workbook, oneSheet(c.sheetData));
        SheetDialogSeen seen;
        editor->ExecDialog = [&](QDialog &dialog) {
            answerSheetDialog(seen)(dialog);
            return int(QDialog::Rejected);
        };
        editor->ImportExcel(workbook);
        EXPECT_TRUE(seen.shown) << c.name;
        EXPECT_EQ(seen.counts, c.counts) << c.name;
        EXPECT_EQ(seen.note, c.note) << c.name;
        EXPECT_EQ(seen.okEnabled, c.ok) << c.name;
    }
    editor->ExecDialog = [](QDialog &dialog) { return dialog.exec(); };
    EXPECT_EQ(m_ui->messageTexts(), QStringList());
    EXPECT_EQ(text(), QStringLiteral("before|"));
}
