#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TEasySpinEdit;

// Asks for the cell-border width of a table.
class TDlgTableBorderWidth : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgTableBorderWidth(QWidget *parent = nullptr);

    QLabel *LabelBorderWidth;
    TEasySpinEdit *edtBorderWidth;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
