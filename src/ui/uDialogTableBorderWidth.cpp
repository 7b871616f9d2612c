/*
 * Builds a small modal dialog with one spin box for a width and an OK and a Cancel button. It
 * keeps no result of its own: the value stays in the public edtBorderWidth, where the caller can
 * preset it before showing the dialog and read it after acceptance.
 */
#include "uDialogTableBorderWidth.h"

#include "DialogControls.h"
#include "EasySpinEdit.h"
#include "LanguageTranslator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgTableBorderWidth::TDlgTableBorderWidth(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgTableBorderWidth"));
    setWindowTitle(QStringLiteral("边框宽度"));
    setModal(true);
    edtBorderWidth = new TEasySpinEdit(this);
    edtBorderWidth->setObjectName(QStringLiteral("edtBorderWidth"));
    // The lower bound of 1 rules out a width of zero, and OK can therefore accept without a check
    // of its own.
    edtBorderWidth->setRange(1, 65535);
    edtBorderWidth->setValue(1);
    LabelBorderWidth = new QLabel(QStringLiteral("边框宽度"), this);
    LabelBorderWidth->setObjectName(QStringLiteral("LabelBorderWidth"));
    LabelBorderWidth->setBuddy(edtBorderWidth);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(LabelBorderWidth);
    row->addWidget(edtBorderWidth, 1);
    QHBoxLayout *buttons = OkCancelRow(this, btnOK, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Comes last, when all the controls exist and have their object names.
    TLanguageTranslator().TranslateForm(this);
}
