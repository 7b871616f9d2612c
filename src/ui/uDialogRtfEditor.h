#pragma once

#include "ColorComboBox.h"
#include "OfficeConverter.h"
#include "RtfEditorTableMenu.h"
#include "SpreadsheetWorkbook.h"
#include "uVertAlignment.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QImage;
class QMimeData;
class QTextCursor;
class QTextDocument;
class QLabel;
class QMenu;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;
class QWidget;
class TEasyOleRichEdit;
class TEasySpinEdit;
class TPictureRegionInfo;

// The window in which the user writes one rich-text item of a picture-and-text
// region: formatted text, pictures and tables, with imports from text, RTF,
// picture, Word and spreadsheet files. Whatever the user did is saved when the
// window closes (or on the save button), as the item's RTF file with its
// ".rvf" companion; a new document becomes a new item of the region.
//
// The editing area is a QTextEdit over the document of a rich-edit control
// (TEasyOleRichEdit), so that the document follows the conventions of the RTF
// codec and the page makers. Word documents and workbooks are converted by
// LibreOffice (OfficeConverter) off the GUI thread.
class TDlgRtfEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgRtfEditor(QWidget *parent = nullptr);
    ~TDlgRtfEditor() override;

    // --- the simple entry points: prepare, show modally, and tell whether
    // the document was saved (a new document: whether it became an item) ---
    bool EditDocument(TPictureRegionInfo &region, int itemIndex);
    bool EditNewDocument(TPictureRegionInfo &region);

    // --- the window's interface ---
    // The region whose items are edited and to which new documents are added.
    void SetRegion(TPictureRegionInfo *region);
    TPictureRegionInfo *Region() const { return m_region; }
    // Set: an empty document that becomes a new item when saved.
    void SetNewDocument(bool value);
    bool NewDocument() const { return m_newDocument; }
    // Loads an item's document: its ".rvf" companion when there is one, else
    // the RTF file; a document that cannot be read leaves the editor empty.
    // The vertical alignment is the region's current item's.
    void LoadDocument(const QString &fileName);
    void SetColorType(std::uint8_t value);
    void SetGrayed(TEasyColorGrayed value);
    // Translates the window again (after a language change).
    void Relocalize();
    // After every save that had a region: the item's full file name and
    // whether the item is new.
    std::function<void(const QString &fileName, bool isNew)> OnSaved;

    // Saves as the save button does; false (after a warning) when the
    // document could not be written, which keeps the window open.
    bool Save();
    bool Modified() const { return m_modified; }
    TVertAlignment VertAlignment() const { return m_vertAlignment; }
    TEasyOleRichEdit &Document() { return *m_engine; }

    // --- imports, as the menu runs them after asking for the file; each
    // works under the wait cursor (a conversion under a progress window with
    // Cancel) and shows whatever fails with its reason ---
    void ImportTextFile(const QString &fileName);
    void ImportRtfFile(const QString &fileName);
    void ImportPicture(const QString &fileName);
    void ImportWord(const QString &fileName);
    // The chosen sheet of the workbook as a table.
    void ImportExcel(const QString &fileName);
    // LibreOffice as the imports run it (tests give another program or limit).
    void SetOfficeConverter(const OfficeConverter &converter) { m_converter = converter; }

    // The small dialogs (sheet, new table, border width) run modally
    // through this; tests answer them here instead.
    std::function<int(QDialog &)> ExecDialog = [](QDialog &dialog) { return dialog.exec(); };

    // --- tables ---
    // The new-table dialog; on OK a table at the caret.
    void CreateTable();
    using TableJob = RtfTableJob;
    // A table menu job on the table at the caret; the border colour takes the
    // colour list's entry `colorIndex`.
    void TableCommand(TableJob job, int colorIndex = -1);

    // Controls, by their documented names.
    QToolBar *ToolBarMain;
    QToolButton *ToolButtonLoadFiles;
    QToolButton *ToolButtonSave;
    QToolButton *ToolButtonLeft;
    QToolButton *ToolButtonCenter;
    QToolButton *ToolButtonRight;
    QToolButton *ToolButtonBold;
    QToolButton *ToolButtonItalic;
    QToolButton *ToolButtonUnderline;
    QToolButton *ToolButtonTop;
    QToolButton *ToolButtonVCenter;
    QToolButton *ToolButtonBottom;
    QToolButton *ToolButtonTable;
    QWidget *Panel1;
    QComboBox *cmbFontName;
    QComboBox *cmbFontSize;
    TEasyColorComboBox *cmbFontColor;
    QLabel *LabelWordSpace;
    TEasySpinEdit *edtWordSpace;
    QLabel *LabelLineSpace;
    TEasySpinEdit *edtLineSpace;
    QTextEdit *edtRegionText;
    QMenu *PopupMenuAddFile;
    QAction *mnuAddTextFile;
    QAction *mnuAddRtfFile;
    QAction *mnuAddPicture;
    QAction *mnuAddDoc;
    QAction *mnuAddExcel;
    QMenu *PopupMenuTable;
    QAction *mnuCreateTable;
    QMenu *mnuSetTableBorderColor;
    QMenu *PopupMenuEditor;
    QAction *mnuEditorCopy;
    QAction *mnuEditorPaste;
    QAction *mnuEditorSelectAll;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void buildPanel();
    void buildMenus();
    void buildTableMenu();
    void buildBorderColorMenu();
    QToolButton *toolButton(const char *name, const QString &hint, const QIcon &icon, bool checkable);

    void syncToolBar();
    void queueToolBarSync();
    void applyTextFormat(const QTextCharFormat &format);
    void typeInChosenColor();
    void applyAlignment();
    void setVertAlignment(TVertAlignment value);
    void applyWordSpace(int value);
    void applyLineSpace(int value);
    void documentChanged();
    QTextCharFormat defaultTextFormat() const;
    void clearDocument();
    void showRefused(bool refused);
    void selectAll();
    void showEditorMenu(const QPoint &position);
    // Tab and Shift+Tab in a table; false outside one.
    bool moveToCell(bool forward);

    // Asks for a file with the language's filter; empty when cancelled.
    QString askForFile(const QString &filter);
    // Runs an import's work; a failure, whatever it throws, is shown once
    // the work has ended, in the text `failure` makes of its reason.
    void runImport(const std::function<void()> &work, const std::function<QString(const QString &reason)> &failure);
    // Inserts the RTF file at the caret as paragraphs of its own, recoloured
    // for signs without full colour; raises QvError when it cannot be read.
    void insertRtfFile(const QString &fileName);
    // The workbook, an old one converted into `folder` first; none when the
    // user cancelled the conversion.
    std::optional<SpreadsheetWorkbook> readWorkbook(const QString &fileName, const QString &folder);
    // The sheet's first `rows` rows as a table at the caret.
    void insertSheet(const SpreadsheetWorkbook::Sheet &sheet, int rows, const QString &folder);
    void warn(const QString &text);
    void saveDocument(const QString &fileName);

    // What goes into the document is judged first at the editor's narrowest
    // width (EditorBudget), since the editor lays it out on the window's
    // thread: a change beyond the document's budget is refused, saying why.
    // Whether `change` may be made at the caret; says why not.
    bool allowedByBudget(const std::function<void(QTextCursor &)> &change);
    bool formatWithinBudget(const QTextCharFormat &format);
    // Makes `change` at (a copy of) the caret when it is allowed; the caret
    // then goes where the change left it, with `moveCaret`.
    bool applyWithinBudget(const std::function<void(QTextCursor &)> &change, bool moveCaret = true);
    std::function<void(QTextCursor &)> tableCommand(TableJob job, int colorIndex);
    std::function<void(QTextCursor &)> splitCommand(bool vertically);
    std::function<void(QTextCursor &)> borderColorCommand(int colorIndex);
    std::function<void(QTextCursor &)> borderWidthCommand();
    void insertPicture(const QImage &picture);
    // A paste or a drop: rich text whose pictures come from this document
    // or from picture files and data read as every picture is, or plain text.
    void insertMimeData(const QMimeData &source);

    std::unique_ptr<TEasyOleRichEdit> m_engine;
    TPictureRegionInfo *m_region = nullptr;
    bool m_modified = false;
    bool m_newDocument = false;
    bool m_updating = true;
    bool m_toolBarSyncQueued = false;
    bool m_loading = false;
    // The current item's document was refused (RichTextBudget).
    bool m_refused = false;
    // A document was written since the window was opened by an entry point.
    bool m_wrote = false;
    std::uint8_t m_colorType = 0;
    TEasyColorGrayed m_grayed = COLORG_NONE;
    TVertAlignment m_vertAlignment = vaTop;
    OfficeConverter m_converter;
};

// The editor the main window made at start; null before and after.
extern TDlgRtfEditor *DlgRtfEditor;
