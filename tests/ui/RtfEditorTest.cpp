/*
 * These tests drive the rich-text editor's window through its own controls and methods, then check
 * the document, the region's items, the files on disk and the messages collected in m_ui. A
 * document to be saved or loaded needs SetRegion and SetNewDocument first; after that it is typed
 * into or read with LoadDocument, and close() is what saves it. Saving leaves an RTF file and a
 * companion named after it with .rvf added, and OnSaved reports the save, which the fixture
 * records in its list. Dialogs never wait for a user: ExecDialog and the queued integers answer
 * them, so they must be set before the command that asks.
 */
#include "ControlTestSupport.h"
#include "EasyOleRichEdit.h"
#include "PictureRegionEditorTestSupport.h"
#include "RtfReader.h"
#include "RvfFile.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "main.h"
#include "uDialogNewTable.h"
#include "EasySpinEdit.h"
#include "uDialogRtfEditor.h"
#include "uColorFilter.h"
#include "uPictureRegionInfo.h"
#include "uProjectTreeNode.h"

#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QToolButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A folder nobody may write in while the object lives: read-only for a user,
// immutable for root, whom permissions do not stop.
class UnwritableFolder
{
public:
    // The permissions go first and the immutable flag last, because an immutable folder refuses a
    // change of permissions even from root. The destructor goes the opposite way for the same
    // reason.
    explicit UnwritableFolder(const QString &path) : m_path(path)
    {
        // Reading and entering stay allowed, so the files inside can still be listed and compared.
        // Only creating, renaming or deleting an entry fails; the files keep their own
        // permissions.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (::geteuid() == 0)
            m_immutable = setImmutable(true);
    }
    ~UnwritableFolder()
    {
        // The flag must come off before the permissions are given back, and a folder left
        // immutable could not be deleted after the test.
        if (m_immutable)
            setImmutable(false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Root on a file system without the immutable flag can still write here, so a test has to ask
    // this before it relies on a save failing.
    bool unwritable() const { return ::geteuid() != 0 || m_immutable; }

private:
    // Returns true only if the flags were both read and written back; a folder that does not open
    // counts as failure.
    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The present flags are read first so that only the immutable bit changes and the folder's
        // other attributes survive.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Skipped when the reading failed: flags would still start from 0, and writing that would
        // clear the other attributes.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString m_path;
    // True only once the flag was really set, so the destructor does not touch the flags of a
    // folder it never made immutable.
    bool m_immutable = false;
};

// Reads the RTF file itself, without the editor and without the companion, so a good companion
// cannot hide a bad RTF file.
QString plainText(const QString &rtfFile)
{
    QTextDocument document;
    RtfReader::read(TestSupport::readFile(rtfFile), document);
    return document.toPlainText();
}


// Answers the new-table dialog with OK for a table of `rows` by `columns`.
std::function<int(QDialog &)> newTableOf(int rows, int columns)
{
    // The counts are captured by value because the function runs later, when the editor opens the
    // dialog and newTableOf has long returned.
    return [rows, columns](QDialog &dialog) {
        // The cast is unchecked, so this answer fits only a command that opens the new-table
        // dialog.
        auto &table = static_cast<TDlgNewTable &>(dialog);
        table.edtRowCount->setValue(rows);
        table.edtColCount->setValue(columns);
        return int(QDialog::Accepted);
    };
}

} // namespace

class RtfEditorTest : public PictureRegionEditorTest
{
protected:
    void SetUp() override
    {
        PictureRegionEditorTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // next line could use an editor that was never made.
        if (HasFatalFailure())
            return;
        editor->OnSaved = [this](const QString &fileName, bool isNew) { saved.append({fileName, isNew}); };
    }

    // A document of the region written beforehand, as an item.
    QString addDocument(const QString &folder, const QString &text)
    {
        QDir().mkpath(folder);
        // The name is fixed, so two documents in one test need two folders; in the same folder the
        // second would overwrite the first.
        const QString fileName = QDir(folder).filePath(QStringLiteral("item.rtf"));
        TEasyOleRichEdit document;
        QTextCursor(&document.document()).insertText(text);
        TestSupport::writeFile(fileName, document.GetRTF().toLatin1());
        // Both files are written, as a save by the editor leaves them.
        RvfFile::write(document.document(), fileName + QStringLiteral(".rvf"));
        region->AddItem(TRtfRegion::RichText, fileName, false, false);
        return fileName;
    }

    // Each save reported by the editor, in order: the file name, and true if the document was a
    // new one.
    QList<std::pair<QString, bool>> saved;
};

TEST_F(RtfEditorTest, ClosingANewDocumentWithoutTypingAddsNoItem)
{
    editor->SetRegion(region);
    editor->SetNewDocument(true);
    editor->show();
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(region->Items.count(), 0);
    EXPECT_TRUE(saved.isEmpty());
    // Nothing was saved, so the document still counts as new after the close.
    EXPECT_TRUE(editor->NewDocument());
}

TEST_F(RtfEditorTest, ANewDocumentBecomesAnOwnedItemWithItsCompanion)
{
    editor->SetRegion(region);
    editor->SetNewDocument(true);
    editor->show();
    type(QStringLiteral("今日特价 Today"));
    // The vertical position belongs to the item, not to the text: it is read back below from the
    // item's RtfInfo.
    editor->ToolButtonBottom->click();
    editor->close();
    ASSERT_EQ(region->Items.count(), 1);
    const TRtfRegion *item = region->Items.at(0);
    EXPECT_EQ(item->GetKind(), TRtfRegion::RichText);
    EXPECT_TRUE(item->OwnedFile);
    EXPECT_EQ(static_cast<const TRtfRtfRegion *>(item)->RtfInfo.VertAlignment(), vaBottom);
    const QString fileName = item->GetFullFileName();
    EXPECT_TRUE(fileName.startsWith(projectFolder()));
    EXPECT_EQ(plainText(fileName), QStringLiteral("今日特价 Today"));
    // The companion is read on its own as well, since a save must put the same text into both
    // files.
    QTextDocument companion;
    ASSERT_TRUE(RvfFile::read(fileName + QStringLiteral(".rvf"), companion));
    EXPECT_EQ(companion.toPlainText(), QStringLiteral("今日特价 Today"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0], std::make_pair(fileName, true));
    EXPECT_TRUE(form->Modified());
}

TEST_F(RtfEditorTest, AFailedSaveWarnsKeepsTheWindowOpenAndTheOldFiles)
{
    const QString folder = QDir(m_folder.path()).filePath(QStringLiteral("locked"));
    const QString fileName = addDocument(folder, QStringLiteral("old text"));
    // Both files are kept as bytes, so even a partial or reformatted write would show.
    const QByteArray oldRtf = readFile(fileName);
    const QByteArray oldCompanion = readFile(fileName + QStringLiteral(".rvf"));
    editor->SetRegion(region);
    editor->SetNewDocument(false);
    editor->LoadDocument(fileName);
    editor->show();
    EXPECT_EQ(editor->Document().GetText(), QStringLiteral("old text"));
    // After loading, the caret is at the start, so the saved text is "new old text" in the end.
    type(QStringLiteral("new "));
    {
        // The folder is locked only within this block; leaving it runs the destructor, which lets
        // the second close succeed.
        const UnwritableFolder locked(folder);
        ASSERT_TRUE(locked.unwritable());
        editor->close();
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(m_ui->messages.size(), 1);
        EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Warning);
        EXPECT_TRUE(m_ui->messages[0].text.contains(QStringLiteral("保存RTF文件失败")));
        EXPECT_TRUE(saved.isEmpty());
        EXPECT_EQ(readFile(fileName), oldRtf);
        EXPECT_EQ(readFile(fileName + QStringLiteral(".rvf")), oldCompanion);
        // Still just the RTF file and its companion: the failed save left no temporary file
        // behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    }
    // Once the folder may be written again, the same close saves.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(plainText(fileName), QStringLiteral("new old text"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_FALSE(saved[0].second);
}

// Rich text nested deeper than the reader keeps formatting for, opened as an
// item or imported: its text is there, and the user is told why its
// formatting is partly gone.
TEST_F(RtfEditorTest, TextNestedTooDeepKeepsItsTextAndIsSaidWhenOpenedOrImported)
{
    const QString file = QDir(projectFolder()).filePath(QStringLiteral("deep.rtf"));
    // 10,000 groups within the outer one, far beyond the 200 levels named in the message, with the
    // text in the innermost.
    TestSupport::writeFile(file, "{\\rtf1 " + QByteArray(10'000, '{') + "Hello" + QByteArray(10'000, '}') + "}");
    region->AddItem(TRtfRegion::RichText, file, false, false);
    const QString told = QStringLiteral("富文本的嵌套超过200层：更深层的文字已保留，但不再有它们自己的格式。");
    editor->SetRegion(region);
    editor->SetNewDocument(false);

    editor->LoadDocument(file);
    EXPECT_EQ(editor->Document().GetText(), QStringLiteral("Hello"));
    EXPECT_EQ(m_ui->messageTexts(), QStringList{told});

    // Messages pile up until cleared, and each step must show exactly one of its own.
    m_ui->messages.clear();
    editor->ImportRtfFile(file);
    // The import adds to the loaded document instead of replacing it, and starts a paragraph of
    // its own.
    EXPECT_EQ(editor->Document().GetText(), QStringLiteral("Hello\nHello"));
    EXPECT_EQ(m_ui->messageTexts(), QStringList{told});

    m_ui->messages.clear();
    // A flat document afterwards shows no message, so the notice does not carry over from the file
    // read before.
    editor->LoadDocument(addDocument(QDir(projectFolder()).filePath(QStringLiteral("flat")), QStringLiteral("flat")));
    EXPECT_TRUE(m_ui->messages.isEmpty());
}

TEST_F(RtfEditorTest, ReopeningAnItemLoadsItsCompanionWithTableAlignments)
{
    editor->SetRegion(region);
    editor->SetNewDocument(true);
    editor->show();
    editor->ExecDialog = newTableOf(2, 3);
    editor->CreateTable();
    QTextCursor caret = editor->edtRegionText->textCursor();
    ASSERT_NE(caret.currentTable(), nullptr);
    editor->TableCommand(TDlgRtfEditor::TableJob::AlignBottom); // the caret's cell to the bottom
    editor->close();
    ASSERT_EQ(region->Items.count(), 1);
    const QString fileName = region->Items.at(0)->GetFullFileName();

    editor->SetNewDocument(false);
    editor->LoadDocument(fileName);
    QTextTable *table = nullptr;
    // A table is a child frame of the root frame; the conditional keeps the first one found.
    for (QTextFrame *frame : editor->Document().document().rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignBottom);
    // Without the companion the RTF file is read.
    QFile::remove(fileName + QStringLiteral(".rvf"));
    editor->LoadDocument(fileName);
    // The table has to come back from the RTF file alone; its cell alignment is not asked for
    // here.
    EXPECT_FALSE(editor->Document().document().rootFrame()->childFrames().isEmpty());
}

TEST_F(RtfEditorTest, TheTableMenuWithoutATableAsksForOne)
{
    editor->show();
    editor->TableCommand(TDlgRtfEditor::TableJob::DeleteRows);
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Information);
    EXPECT_EQ(m_ui->messages[0].text, QStringLiteral("请选择一个表格！"));
    editor->hide();
}

TEST_F(RtfEditorTest, ASplitAsksForANumberWithinItsBounds)
{
    editor->SetRegion(region);
    editor->SetNewDocument(true);
    editor->show();
    editor->ExecDialog = [](QDialog &) { return int(QDialog::Accepted); };
    editor->CreateTable();
    // The answer to the one query that follows. Splitting one of the 2 columns' cells into 3 gives
    // 2 - 1 + 3 = 4 columns.
    m_ui->integers = {3};
    editor->TableCommand(TDlgRtfEditor::TableJob::SplitVertically);
    ASSERT_EQ(m_ui->integerPrompts, QStringList{QStringLiteral("拆分列数：")});
    EXPECT_EQ(editor->edtRegionText->textCursor().currentTable()->columns(), 4);
    // Cancelling the query splits nothing.
    editor->TableCommand(TDlgRtfEditor::TableJob::SplitHorizontally);
    // The queued number is used up, so this second query counts as cancelled and the 2 rows stay.
    EXPECT_EQ(editor->edtRegionText->textCursor().currentTable()->rows(), 2);
    editor->hide();
}

namespace {

// A new document in which the new-table dialog is answered with OK.
void startNewDocument(TDlgRtfEditor &editor, TPictureRegionInfo &region)
{
    // This also sets ExecDialog, so a test that wants another answer must set its own after this
    // call.
    editor.SetRegion(&region);
    editor.SetNewDocument(true);
    editor.ExecDialog = [](QDialog &) { return int(QDialog::Accepted); };
}

QTextTable *tableAtCaret(const QTextEdit &text)
{
    // Null when the caret is outside a table.
    return text.textCursor().currentTable();
}

QString cellText(const QTextTable &table, int row, int column)
{
    const QTextTableCell cell = table.cellAt(row, column);
    QTextCursor text = cell.firstCursorPosition();
    // The selection runs from the cell's first to its last position and so leaves out the cell's
    // border. Several paragraphs would come back joined by U+2029, not by a newline.
    text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return text.selectedText();
}

void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        ControlTest::typeChar(widget, c);
}

void pressTab(QWidget *widget)
{
    // The key carries its text "\t", so an editor that does not take Tab for moving between cells
    // types a tab character.
    ControlTest::pressKey(widget, Qt::Key_Tab, QStringLiteral("\t"));
}

void pressShiftTab(QWidget *widget)
{
    // Qt reports Shift+Tab as a key of its own, Backtab, not as Tab with a modifier.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(widget, &release);
}

QColor colourOf(std::int32_t windowsColor)
{
    // fromRgb ignores the alpha in Argb, so the result is opaque and can be compared with a text
    // colour.
    return QColor::fromRgb(TLedColor::Create(windowsColor).Argb);
}

// The pixels of `colour` on the first page within `area`.
int pixelsOf(const TLedBitmapDynArray &pages, const QColor &colour, const QRect &area)
{
    int count = 0;
    // QRect's bottom and right are inclusive: QRect(2, 2, 40, 10) covers x from 2 to 41 and y from
    // 2 to 11. Pixels must match exactly, alpha included, so blended ones do not count.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += pages.at(0).pixelArgb(x, y) == colour.rgb();
    return count;
}

} // namespace

TEST_F(RtfEditorTest, TextTypedInANewTableTakesTheChosenColourInTheEditorAndOnTheSign)
{
    struct Case
    {
        const char *name;
        std::uint8_t colorType;
        std::int32_t chosen; // picked in the colour list before the table is made; 0: the list as it is
        std::int32_t shown;
    } cases[] = {
        {"one colour", 0, 0, TLedColor::FromRgb(255, 0, 0).Color},
        {"two colours", 1, TLedColor::FromRgb(255, 255, 0).Color, TLedColor::FromRgb(255, 255, 0).Color},
        {"full colour", 2, TLedColor::FromRgb(0, 0, 255).Color, TLedColor::FromRgb(0, 0, 255).Color},
    };
    QTextEdit *text = editor->edtRegionText;
    for (const Case &c : cases) {
        editor->SetColorType(c.colorType);
        startNewDocument(*editor, *region);
        editor->show();
        if (c.chosen) {
            editor->cmbFontColor->SetSelectedColor(c.chosen);
            // Qt sends activated only for a user's choice, not for a change made by code, so it is
            // sent by hand as if the colour had been picked.
            emit editor->cmbFontColor->activated(editor->cmbFontColor->currentIndex());
        }
        editor->CreateTable();
        ASSERT_NE(tableAtCaret(*text), nullptr) << c.name;
        typeText(text, QStringLiteral("88"));
        ASSERT_EQ(cellText(*tableAtCaret(*text), 0, 0), QStringLiteral("88")) << c.name;
        // A cursor's charFormat is that of the character before it, here the last "8" typed.
        const QTextCursor typed = tableAtCaret(*text)->cellAt(0, 0).lastCursorPosition();
        EXPECT_EQ(typed.charFormat().foreground().color(), colourOf(c.shown)) << c.name;
        EXPECT_EQ(editor->cmbFontColor->SelectedColor(), c.shown) << c.name;

        editor->close();
        ASSERT_GT(region->Items.count(), 0) << c.name;
        TColorFilter filter;
        // The filter's mode is one more than the editor's colour type: 0, 1 and 2 become 1, 2 and
        // 3.
        filter.SetColorMode(c.colorType + 1, 0);
        // Each case saves one more item into the same region, so the newest is the last.
        const TLedBitmapDynArray pages = region->Items.at(region->Items.count() - 1)->MakePages(120, 40, filter);
        ASSERT_FALSE(pages.isEmpty()) << c.name;
        // Within the first cell's borders, where its text is drawn.
        EXPECT_GT(pixelsOf(pages, colourOf(c.shown), QRect(2, 2, 40, 10)), 8) << c.name;
    }
}

TEST_F(RtfEditorTest, TabMovesThroughTheCellsAndNeverTypesATab)
{
    startNewDocument(*editor, *region);
    editor->show();
    // The caret then goes (0,0) "a", (0,1) "b", (1,0) "c", back to (0,1) for "B", on to (1,0) and
    // (1,1), and from there into a third row for "e".
    editor->CreateTable(); // 2 × 2, the caret in the first cell
    QTextEdit *text = editor->edtRegionText;
    typeText(text, QStringLiteral("a"));
    pressTab(text);
    typeText(text, QStringLiteral("b"));
    pressTab(text);
    typeText(text, QStringLiteral("c"));
    pressShiftTab(text);
    // The previous cell's text is selected: typing replaces it.
    typeText(text, QStringLiteral("B"));
    pressTab(text);
    pressTab(text);
    ASSERT_NE(tableAtCaret(*text), nullptr);
    // Reaching the last cell adds nothing yet; only the Tab that leaves it makes a row.
    EXPECT_EQ(tableAtCaret(*text)->rows(), 2);
    pressTab(text); // from the last cell: a new row
    typeText(text, QStringLiteral("e"));
    const QTextTable &table = *tableAtCaret(*text);
    ASSERT_EQ(table.rows(), 3);
    EXPECT_EQ(cellText(table, 0, 0), QStringLiteral("a"));
    EXPECT_EQ(cellText(table, 0, 1), QStringLiteral("B"));
    EXPECT_EQ(cellText(table, 1, 0), QStringLiteral("c"));
    EXPECT_EQ(cellText(table, 2, 0), QStringLiteral("e"));
    EXPECT_FALSE(editor->Document().GetText().contains(QLatin1Char('\t')));

    // Outside a table Tab types a tab, as before.
    editor->SetNewDocument(true);
    // The new document has no table, so the same key now goes into the text.
    pressTab(text);
    EXPECT_EQ(editor->Document().GetText(), QStringLiteral("\t"));
    editor->hide();
}

TEST_F(RtfEditorTest, SplittingAMergedRowGivesTwoEqualCellsOfTheSameColumns)
{
    startNewDocument(*editor, *region);
    editor->ExecDialog = [](QDialog &dialog) {
        // The cells as wide as the editor allows, as the user leaves them.
        static_cast<TDlgNewTable &>(dialog).chkSetCellWidth->setChecked(false);
        return int(QDialog::Accepted);
    };
    editor->show();
    editor->CreateTable();
    QTextEdit *text = editor->edtRegionText;
    QTextCursor row = text->textCursor();
    // The anchor stays in the first cell while the position moves into the second, since a merge
    // needs a selection over both.
    row.setPosition(tableAtCaret(*text)->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    text->setTextCursor(row);
    editor->TableCommand(TDlgRtfEditor::TableJob::MergeCells);
    // The merged cell already spans 2 columns, so splitting it in 2 uses those again and the table
    // does not grow to 3.
    m_ui->integers = {2};
    editor->TableCommand(TDlgRtfEditor::TableJob::SplitVertically);
    const QTextTable *table = tableAtCaret(*text);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 2);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(widths[0].rawValue(), widths[1].rawValue());
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 1);
    // cellAt returns the cell covering a position, so a row still merged would give column 0 here.
    EXPECT_EQ(table->cellAt(0, 1).column(), 1);
    EXPECT_TRUE(m_ui->messages.isEmpty());
    editor->hide();
}

// The table menu's entry under `submenu` (empty for the menu itself) titled `text`.
QAction *tableMenuEntry(const TDlgRtfEditor &editor, const QString &submenu, const QString &text)
{
    const QMenu *menu = editor.PopupMenuTable;
    if (!submenu.isEmpty()) {
        // Cleared so that an unknown submenu gives null and is not looked up in the top menu
        // instead.
        menu = nullptr;
        for (QAction *entry : editor.PopupMenuTable->actions())
            if (entry->menu() && entry->text() == submenu)
                menu = entry->menu();
    }
    if (menu)
        for (QAction *entry : menu->actions())
            if (entry->text() == text)
                return entry;
    return nullptr;
}

TEST_F(RtfEditorTest, EachTableMenuEntryDoesItsOwnJob)
{
    struct Case
    {
        const char *submenu;
        const char *entry;
        int rows;
        int columns;
        QTextCharFormat::VerticalAlignment alignment;
    };
    // The new table has 2 rows and 2 columns, the caret in its first cell.
    const Case cases[] = {
        {"插入行", "上方插入", 3, 2, QTextCharFormat::AlignNormal},
        {"插入行", "下方插入", 3, 2, QTextCharFormat::AlignNormal},
        {"插入列", "左边插入", 2, 3, QTextCharFormat::AlignNormal},
        {"插入列", "右边插入", 2, 3, QTextCharFormat::AlignNormal},
        {"删除", "行", 1, 2, QTextCharFormat::AlignNormal},
        {"删除", "列", 2, 1, QTextCharFormat::AlignNormal},
        {"垂直对齐", "上对齐", 2, 2, QTextCharFormat::AlignTop},
        {"垂直对齐", "垂直居中", 2, 2, QTextCharFormat::AlignMiddle},
        {"垂直对齐", "下对齐", 2, 2, QTextCharFormat::AlignBottom},
    };
    editor->show();
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.submenu) + QLatin1Char('/') + QString::fromUtf8(c.entry);
        startNewDocument(*editor, *region);
        // Must follow startNewDocument, which sets an answer of its own.
        editor->ExecDialog = newTableOf(2, 2);
        editor->CreateTable();
        QAction *entry = tableMenuEntry(*editor, QString::fromUtf8(c.submenu), QString::fromUtf8(c.entry));
        ASSERT_NE(entry, nullptr) << qPrintable(name);
        entry->trigger();
        // The table is looked up in the document, so the check does not depend on where the
        // command left the caret.
        const QTextTable *table = nullptr;
        for (QTextFrame *frame : editor->edtRegionText->document()->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable *>(frame);
        ASSERT_NE(table, nullptr) << qPrintable(name);
        EXPECT_EQ(table->rows(), c.rows) << qPrintable(name);
        EXPECT_EQ(table->columns(), c.columns) << qPrintable(name);
        EXPECT_EQ(table->cellAt(0, 0).format().verticalAlignment(), c.alignment) << qPrintable(name);
    }
    EXPECT_TRUE(m_ui->messages.isEmpty());
    editor->hide();
}

TEST_F(RtfEditorTest, ATooLargeNewTableIsRefusedInItsDialog)
{
    TDlgNewTable dialog(nullptr, 1);
    // 65,535 rows by 2 columns are 131,070 cells: OK warns and leaves the dialog open. With 10
    // rows, 20 cells, the same button accepts.
    dialog.edtRowCount->setValue(65535);
    dialog.edtColCount->setValue(2);
    dialog.show();
    dialog.btnOK->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages[0].icon, UiServices::Icon::Warning);
    dialog.chkSetCellWidth->setChecked(false);
    EXPECT_FALSE(dialog.edtCellWidth->isEnabled());
    dialog.edtRowCount->setValue(10);
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RtfEditorTest, RtfImportTakesTheChosenColourOnASignWithoutFullColour)
{
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("blue.rtf"));
    TestSupport::writeFile(file, "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}\\cf1 blue words\\par}");
    editor->SetColorType(1);
    editor->show();
    type(QStringLiteral("<>"));
    // The caret now stands between "<" and ">", so the import has text on both sides.
    editor->edtRegionText->moveCursor(QTextCursor::PreviousCharacter);
    // Chosen last: moving the caret shows the colour of the text there.
    editor->cmbFontColor->setCurrentIndex(2); // green
    editor->ImportRtfFile(file);
    EXPECT_TRUE(m_ui->messages.isEmpty());
    const QString text = editor->Document().GetText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<\nblue words"))) << text.toStdString();
    QTextCursor word(&editor->Document().document());
    // Position 0 is "<", 1 the paragraph break and 2 the "b", so a cursor at 3 reports the format
    // of "b". The file makes it blue; the chosen green must win.
    word.setPosition(3);
    EXPECT_EQ(word.charFormat().foreground().color(), QColor(0, 255, 0));
    editor->hide();
}

TEST_F(RtfEditorTest, APictureThatDoesNotDecodeLeavesTheDocumentAsItWas)
{
    editor->show();
    type(QStringLiteral("keep me"));
    const struct
    {
        const char *name;
        QByteArray content;
        QString message;
    } cases[] = {
        {"bad.png", "not a picture", QStringLiteral("“%1”不是可以读取的图片文件。")},
        {"huge.png", TestPictures::pngHeader(QSize(8000, 8000)),
         QStringLiteral("图片“%1”太大（8000 × 8000像素）：一幅图片最多2500万像素，每边最多10000像素。")},
    };
    for (const auto &c : cases) {
        const QString bad = QDir(m_folder.path()).filePath(QString::fromLatin1(c.name));
        TestSupport::writeFile(bad, c.content);
        m_ui->messages.clear();
        editor->ImportPicture(bad);
        ASSERT_EQ(m_ui->messages.size(), 1) << c.name;
        EXPECT_EQ(m_ui->messages[0].text, c.message.arg(bad));
        EXPECT_EQ(editor->Document().GetText(), QStringLiteral("keep me"));
    }

    const QString good = QDir(m_folder.path()).filePath(QStringLiteral("good.png"));
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(good));
    editor->ImportPicture(good);
    const QString text = editor->Document().GetText();
    // A picture takes one character in the text, the object replacement character, here right
    // after the typed words.
    EXPECT_EQ(text, QStringLiteral("keep me") + QChar(QChar::ObjectReplacementCharacter));
    // hide() sends no close event, so the window goes away without saving the document.
    editor->hide();
}
