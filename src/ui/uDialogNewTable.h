#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class TEasyColorComboBox;
class TEasySpinEdit;

// Asks for the shape of a new table: rows, columns, the cell-border width and
// colour, and a fixed cell width (or none, then the editor's width is shared
// by the columns). A shape beyond the table limits is refused here, with a
// warning, and the dialog stays open.
class TDlgNewTable : public QDialog
{
    Q_OBJECT

public:
    // The border colours offered are those of a sign of `colorType`.
    explicit TDlgNewTable(QWidget *parent, std::uint8_t colorType);

    QLabel *LabelRowCount;
    TEasySpinEdit *edtRowCount;
    QLabel *LabelColCount;
    TEasySpinEdit *edtColCount;
    QLabel *LabelBorderWidth;
    TEasySpinEdit *edtBorderWidth;
    QLabel *LabelBorderColor;
    TEasyColorComboBox *cmbBorderColor;
    QCheckBox *chkSetCellWidth;
    TEasySpinEdit *edtCellWidth;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void accept() override;
};
