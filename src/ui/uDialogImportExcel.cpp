/*
 * Shows the sheets of a workbook and tells, for the chosen one, its size and how much of it can be
 * imported. The caller feeds in the sheets one by one, and each change of the combo box's index
 * refreshes the counts, the note and the OK button from the matching entry of m_sheets. This rests
 * on the list and the combo box having the same order and length.
 */
#include "uDialogImportExcel.h"

#include "DialogControls.h"
#include "LanguageTranslator.h"
#include "MessageText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes a box that only displays a number: it is read-only and disabled, so it takes no focus
// either.
QLineEdit *countBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setEnabled(false);
    return box;
}

} // namespace

TDlgImportExcel::TDlgImportExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgImportExcel"));
    setWindowTitle(QStringLiteral("导入Excel"));
    setModal(true);
    cmbSheetNames = new QComboBox(this);
    cmbSheetNames->setObjectName(QStringLiteral("cmbSheetNames"));
    cmbSheetNames->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LabelSheetNames = new QLabel(QStringLiteral("工作表名称"), this);
    LabelSheetNames->setObjectName(QStringLiteral("LabelSheetNames"));
    edtRowCount = countBox(this, "edtRowCount");
    LabelRowCount = new QLabel(QStringLiteral("行数"), this);
    LabelRowCount->setObjectName(QStringLiteral("LabelRowCount"));
    edtColumnCount = countBox(this, "edtColumnCount");
    LabelColumnCount = new QLabel(QStringLiteral("列数"), this);
    LabelColumnCount->setObjectName(QStringLiteral("LabelColumnCount"));
    LabelNote = new QLabel(this);
    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    LabelNote->setWordWrap(true);
    LabelNote->setMinimumWidth(MinimumNoteWidth);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmbSheetNames, &QComboBox::currentIndexChanged, this, &TDlgImportExcel::showSelectedCounts);

    auto *grid = new QGridLayout;
    grid->addWidget(LabelSheetNames, 0, 0);
    grid->addWidget(cmbSheetNames, 0, 1, 1, 3);
    grid->addWidget(LabelRowCount, 1, 0);
    grid->addWidget(edtRowCount, 1, 1);
    grid->addWidget(LabelColumnCount, 1, 2);
    grid->addWidget(edtColumnCount, 1, 3);
    grid->addWidget(LabelNote, 2, 0, 1, 4);
    QHBoxLayout *buttons = OkCancelRow(this, btnOK, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    TLanguageTranslator().TranslateForm(this);
}

void TDlgImportExcel::AddSheet(const TSheetInfo &sheet)
{
    // The sheet must be in m_sheets before its name goes into the combo box. Adding the first item
    // changes the current index from -1 to 0 and calls showSelectedCounts at once, which needs the
    // entry to be there.
    m_sheets.append(sheet);
    cmbSheetNames->addItem(sheet.Name);
}

int TDlgImportExcel::SelectedSheet() const
{
    return cmbSheetNames->currentIndex();
}

void TDlgImportExcel::showSelectedCounts()
{
    const int index = SelectedSheet();
    // The index is -1 while no sheet is selected; the boxes then keep what they show.
    if (index < 0 || index >= m_sheets.size())
        return;
    const TSheetInfo &sheet = m_sheets[index];
    edtRowCount->setText(QString::number(sheet.RowCount));
    edtColumnCount->setText(QString::number(sheet.ColumnCount));
    LabelNote->setText(noteFor(sheet));
    LabelNote->setVisible(!LabelNote->text().isEmpty());
    fitNoteWidth();
    btnOK->setEnabled(sheet.ImportRowCount > 0);
    // A note that came, went or changed its width needs another window size. Before the first
    // showing there is nothing to adjust.
    if (isVisible())
        adjustSize();
}

// The note's lines keep their breaks: the label takes the width of its
// longest line in the font it is drawn with (fonts differ from machine to
// machine), wrapping only a line wider than any screen would hold.
void TDlgImportExcel::fitNoteWidth()
{
    constexpr int WidestNote = 640;
    int widest = 0;
    for (const QString &line : LabelNote->text().split(QLatin1Char('\n')))
        widest = std::max(widest, LabelNote->fontMetrics().horizontalAdvance(line));
    const int margins = LabelNote->contentsMargins().left() + LabelNote->contentsMargins().right()
                        + 2 * LabelNote->margin();
    // With no margins, a longest line of 100 pixels gives 280, one of 400 gives 400, and one of
    // 900 gives 640 and wraps.
    LabelNote->setMinimumWidth(std::clamp(widest + margins, MinimumNoteWidth, WidestNote));
}

QString TDlgImportExcel::noteFor(const TSheetInfo &sheet) const
{
    // Tested first, because an empty sheet with both counts at 0 would pass the next test, 0 >= 0,
    // and get no note.
    if (sheet.Empty)
        return SectionText("TDlgImportExcel", "Messages.SheetEmpty", "此工作表没有内容。");
    if (sheet.ImportRowCount >= sheet.RowCount)
        return QString();
    // The order must match the placeholders of both messages: rows, columns, cells, characters.
    // The second message takes the number of imported rows as a fifth value. For 50 rows of which
    // 30 fit, it names 30.
    const QVariantList limits = {Limits.rows, Limits.columns, Limits.cells, qlonglong(Limits.characters)};
    if (sheet.ImportRowCount == 0)
        return SectionText("TDlgImportExcel", "Messages.SheetBeyondLimits",
                           "表格最多%d行、%d列、%d个单元格、%d个字符：\n此工作表无法导入。", limits);
    return SectionText("TDlgImportExcel", "Messages.SheetFirstRows",
                       "表格最多%d行、%d列、%d个单元格、%d个字符：\n只导入前%d行。", limits + QVariantList{sheet.ImportRowCount});
}
