#pragma once

#include "RichTextTable.h"
#include "RtfDocumentBuilder.h"
#include "SpreadsheetWorkbook.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One sheet of a workbook with the size of its used range.
struct TSheetInfo
{
    QString Name;
    int RowCount = 0;
    int ColumnCount = 0;
    // How many of the first rows the import takes (Sheet::RowsWithin with
    // the dialog's Limits): RowCount when the whole sheet fits, none for a
    // sheet without cells or one that nothing of fits.
    int ImportRowCount = 0;
    bool Empty = false;
};

// Lets the user pick one sheet of a workbook; shows the size of the chosen
// sheet's used range and, for a sheet that is empty or beyond the limits of
// a table, what the import will take of it. OK is enabled only for a sheet
// of which something can be imported.
class TDlgImportExcel : public QDialog
{
    Q_OBJECT

public:
    // What a table made of a sheet may hold: the table limits of the editor,
    // no more rows than the RTF reader keeps in one table (the import goes
    // through RTF), and a bound on its text, which every cell may hold
    // 32,767 characters of.
    static constexpr SpreadsheetWorkbook::TableLimits Limits{RtfTableRows::MaxRows, RichTextTable::MaxColumns,
                                                             RichTextTable::MaxCells, 1 << 18};

    explicit TDlgImportExcel(QWidget *parent = nullptr);

    // Adds a sheet to the list; the first one added is selected.
    void AddSheet(const TSheetInfo &sheet);
    const QList<TSheetInfo> &Sheets() const { return m_sheets; }
    // The selected sheet's position in the list; −1 for none.
    int SelectedSheet() const;

    QLabel *LabelSheetNames;
    QComboBox *cmbSheetNames;
    QLabel *LabelRowCount;
    QLineEdit *edtRowCount;
    QLabel *LabelColumnCount;
    QLineEdit *edtColumnCount;
    // What the import takes of a sheet that is empty or beyond the limits.
    QLabel *LabelNote;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void showSelectedCounts();
    QString noteFor(const TSheetInfo &sheet) const;
    void fitNoteWidth();

    static constexpr int MinimumNoteWidth = 280;

    QList<TSheetInfo> m_sheets;
};
