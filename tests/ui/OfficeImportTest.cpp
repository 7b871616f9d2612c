#include "MainFormTestSupport.h"
#include "OfficeConverter.h"
#include "TestSupport.h"
#include "main.h"
#include "uDialogImportExcel.h"
#include "uDialogRtfEditor.h"
#include "EasyOleRichEdit.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextTable>

#include <memory>


// Word documents and workbooks go through the real LibreOffice. Each
// conversion starts it once, so these tests are few: the fixtures under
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

    TDlgRtfEditor *editor = nullptr;
    std::unique_ptr<PrivateTemporaryFolder> m_temporaryFolder;
};

TEST_F(OfficeImportTest, AWordDocumentIsInsertedAtTheCaret)
{
    editor->ImportWord(fixture("welcome.docx"));
    EXPECT_TRUE(m_ui->messages.isEmpty()) << m_ui->messages.value(0).text.toStdString();
    EXPECT_TRUE(text().startsWith(QStringLiteral("before|Welcome to Quorvel\n欢迎光临"))) << text().toStdString();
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

TEST_F(OfficeImportTest, ADamagedWordDocumentWarnsAndChangesNothing)
{
    const QString broken = QDir(m_folder.path()).filePath(QStringLiteral("broken.docx"));
    TestSupport::writeFile(broken, TestSupport::readFile(fixture("welcome.docx")).left(2000));
    editor->ImportWord(broken);
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Warning);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("无法读取Word文档，请确认是否安装了Word！"));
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
    const QString script = QDir(m_folder.path()).filePath(QStringLiteral("hanging-office"));
    const QString childPid = QDir(m_folder.path()).filePath(QStringLiteral("child.pid"));
    TestSupport::writeFile(script, QStringLiteral("#!/bin/sh\nsleep 60 &\necho $! > '%1'\nwait\n").arg(childPid).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    editor->SetOfficeConverter(OfficeConverter(script, std::chrono::milliseconds(800)));
    QElapsedTimer timer;
    timer.start();
    editor->ImportWord(fixture("welcome.docx"));
    EXPECT_LT(timer.elapsed(), 30000);
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(text(), QStringLiteral("before|"));
    bool ok = false;
    const pid_t child = pid_t(TestSupport::readFile(childPid).trimmed().toInt(&ok));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(processRuns(child)) << "the converter's child still runs";
}
