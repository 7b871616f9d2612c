/*
 * Asks for the rows, columns, border and cell width of a new table and keeps the answers in its
 * widgets, where the caller reads them after the dialog was accepted. The constructor builds the
 * controls with their starting values, and accept checks the shape before it lets the dialog
 * close.
 */
#include "uDialogNewTable.h"

#include "ColorComboBox.h"
#include "DialogControls.h"
#include "EasySpinEdit.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "RichTextTable.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

TEasySpinEdit *spinEdit(QWidget *parent, const char *name, int value)
{
    auto *spin = new TEasySpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The lower bound of 1 means that no box can give 0, so a caller may divide by the column
    // count. The upper bound is far looser than a table's limits, which accept checks.
    spin->setRange(1, 65535);
    spin->setValue(value);
    return spin;
}

} // namespace

TDlgNewTable::TDlgNewTable(QWidget *parent, std::uint8_t colorType) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgNewTable"));
    setWindowTitle(QStringLiteral("新建表格"));
    setModal(true);
    edtRowCount = spinEdit(this, "edtRowCount", 2);
    LabelRowCount = NamedLabel(this, "LabelRowCount", QStringLiteral("行"), edtRowCount);
    edtColCount = spinEdit(this, "edtColCount", 2);
    LabelColCount = NamedLabel(this, "LabelColCount", QStringLiteral("列"), edtColCount);
    edtBorderWidth = spinEdit(this, "edtBorderWidth", 1);
    LabelBorderWidth = NamedLabel(this, "LabelBorderWidth", QStringLiteral("边框"), edtBorderWidth);
    cmbBorderColor = new TEasyColorComboBox(this);
    cmbBorderColor->setObjectName(QStringLiteral("cmbBorderColor"));
    cmbBorderColor->SetColorType(colorType);
    cmbBorderColor->setCurrentIndex(0);
    LabelBorderColor = NamedLabel(this, "LabelBorderColor", QStringLiteral("颜色"), cmbBorderColor);
    chkSetCellWidth = new QCheckBox(QStringLiteral("固定单元格宽度"), this);
    chkSetCellWidth->setObjectName(QStringLiteral("chkSetCellWidth"));
    chkSetCellWidth->setChecked(true);
    edtCellWidth = spinEdit(this, "edtCellWidth", 100);
    // The signal comes only with a change. The box is checked before this connection and the width
    // box starts enabled, so the two agree from the start.
    connect(chkSetCellWidth, &QCheckBox::toggled, edtCellWidth, &QWidget::setEnabled);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout;
    grid->addWidget(LabelRowCount, 0, 0);
    grid->addWidget(edtRowCount, 0, 1);
    grid->addWidget(LabelColCount, 0, 2);
    grid->addWidget(edtColCount, 0, 3);
    grid->addWidget(LabelBorderWidth, 1, 0);
    grid->addWidget(edtBorderWidth, 1, 1);
    grid->addWidget(LabelBorderColor, 1, 2);
    grid->addWidget(cmbBorderColor, 1, 3);
    grid->addWidget(chkSetCellWidth, 2, 0, 1, 3);
    grid->addWidget(edtCellWidth, 2, 3);
    QHBoxLayout *buttons = OkCancelRow(this, btnOK, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    TLanguageTranslator().TranslateForm(this);
}

// The OK button is connected to QDialog::accept, which is virtual, so a click arrives here. Rows
// and columns are judged together, since the limit on cells depends on both.
void TDlgNewTable::accept()
{
    if (!RichTextTable::FitsLimits(edtRowCount->value(), edtColCount->value())) {
        UiServices::instance().showMessage(
            this, UiServices::Icon::Warning,
            MessageText("Comm.TableTooLarge", "表格太大：最多%d列、%d个单元格。",
                        {RichTextTable::MaxColumns, RichTextTable::MaxCells}),
            windowTitle());
        // Returning without the base call keeps the dialog open with the values entered, so the
        // user can correct them.
        return;
    }
    QDialog::accept();
}
