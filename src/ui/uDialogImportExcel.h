#pragma once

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
};

// Lets the user pick one sheet of a workbook; shows the size of the chosen
// sheet's used range.
class TDlgImportExcel : public QDialog
{
    Q_OBJECT

public:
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
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void showSelectedCounts();

    QList<TSheetInfo> m_sheets;
};
