/*
 * Edits one scan set through a working copy. The constructor builds the controls, copies the set
 * at the given index (or makes a new one) and shows it. From then on each choice in a list or the
 * check box goes straight into the copy, while the name is read from its edit when OK is pressed.
 * OK tests the name, passes the set to SaveScanSet and closes the dialog if that reports success.
 * Two tables, FValueLists and FFlagLists, tie the lists to the fields and serve both showing and
 * editing, so a new option needs an entry in one of them.
 */
#include "DlgScanSet.h"

#include "DialogControls.h"
#include "LanguageTranslator.h"
#include "QvError.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Bit 5 of BitControl, shown by chkJiaoTi. It lies apart from the bits in FFlagLists (2048 to
// 32768), so changing one option leaves the others alone.
constexpr std::int32_t AlternateBit = 32;

TSystemConfigHandler &settings()
{
    return TSystemConfigHandler::Instance();
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

TDlgScanSet::TDlgScanSet(QWidget *parent, int index) : QDialog(parent), FIndex(index)
{
    setObjectName(QStringLiteral("DlgScanSet"));
    setWindowTitle(QStringLiteral("扫描方式设置"));
    buildControls();
    connect(btnOK, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgScanSet::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs before showScanSet, so the translation pass is over when the set's own name is put into
    // the edit.
    TLanguageTranslator().TranslateForm(this);

    const QList<TScanSetInfo> &scanSets = settings().ScanSets();
    if (FIndex >= 0 && FIndex < scanSets.size()) {
        FScanSet = scanSets.at(FIndex);
    } else {
        // An index outside the list counts as a new set: with five sets, 5 becomes −1 just as 7
        // would. Later code can therefore test the sign of FIndex alone.
        FIndex = -1;
        FScanSet = TScanSetInfo::Create(QString(), 1, 1, 4, 0, 0, 1, false);
    }
    showScanSet();
}

void TDlgScanSet::buildControls()
{
    // Parent of all the editing controls but not of the two buttons, so disabling it locks the set
    // and leaves Cancel usable.
    PanelParams = Named(new QWidget(this), "PanelParams");
    auto *form = new QFormLayout(PanelParams);
    form->setContentsMargins(0, 0, 0, 0);
    // Takes the label by reference to fill the member pointer while it adds the row.
    auto row = [this, form](QLabel *&label, const char *labelName, const char *caption, QWidget *control) {
        label = Named(new QLabel(QString::fromUtf8(caption), PanelParams), labelName);
        form->addRow(label, control);
    };
    // Returns the combo it has just stored in the member, so the call can stand as the control
    // argument of row.
    auto list = [this](QComboBox *&combo, const char *name, std::initializer_list<const char *> items) {
        combo = Named(new QComboBox(PanelParams), name);
        combo->addItems(texts(items));
        combo->setCurrentIndex(0);
        return combo;
    };
    edtScanSetName = Named(new QLineEdit(PanelParams), "edtScanSetName");
    row(LabelScanSetName, "LabelScanSetName", "配置名称", edtScanSetName);
    row(LabelScanType, "LabelScanType", "扫描方式",
        list(cmbScanType, "cmbScanType", {"静态扫描", "1/2扫描", "1/4扫描", "1/8扫描", "1/16扫描"}));
    row(LabelWrap, "LabelWrap", "折行方式", list(cmbWrap, "cmbWrap", {"4列折行", "8列折行", "16列折行"}));
    row(LabelScanLines, "LabelScanLines", "扫描行数",
        list(cmbScanLines, "cmbScanLines", {"每区1行", "每区2行", "每区4行", "每区8行", "每区16行"}));
    row(LabelWinding, "LabelWinding", "绕线方式", list(cmbWinding, "cmbWinding", {"上蛇形", "下蛇形"}));
    row(LabelMirror, "LabelMirror", "数据流向", list(cmbMirror, "cmbMirror", {"正常", "镜像"}));
    row(LabelSecondaryWind, "LabelSecondaryWind", "二次绕线", list(cmbSecondaryWind, "cmbSecondaryWind", {"否", "是"}));
    row(LabelDataPolarity, "LabelDataPolarity", "数据极性",
        list(cmbDataPolarity, "cmbDataPolarity", {"正极性", "负极性"}));
    row(LabelStr, "LabelStr", "STR极性", list(cmbStr, "cmbStr", {"正极性", "负极性"}));
    chkJiaoTi = Named(new QCheckBox(QStringLiteral("正常交替"), PanelParams), "chkJiaoTi");
    form->addRow(static_cast<QWidget *>(nullptr), chkJiaoTi);
    row(LabelDecoding, "LabelDecoding", "138译码",
        list(cmbDecoding, "cmbDecoding", {"138译码高", "直译高", "138译码低", "直译低"}));

    // Position i of a list stands for values[i], so the numbers must keep the order of the item
    // texts above: position 2 of cmbScanType, "1/4扫描", stores 4.
    FValueLists = {
        {cmbScanType, {1, 2, 4, 8, 16}, &TScanSetInfo::ScanType},
        {cmbWrap, {4, 8, 16}, &TScanSetInfo::WindingDigit},
        {cmbScanLines, {1, 2, 4, 8, 16}, &TScanSetInfo::RowCount},
        {cmbDecoding, {0, 1, 2, 3}, &TScanSetInfo::DecodedMode},
    };
    // Each entry is one distinct bit, from bit 15 (32768) down to bit 11 (2048). Position 0 means
    // clear and position 1 means set.
    FFlagLists = {{cmbWinding, 32768}, {cmbMirror, 16384}, {cmbSecondaryWind, 8192},
                  {cmbDataPolarity, 4096}, {cmbStr, 2048}};
    // Each control changes its own field, and only when the user changes it.
    for (const ValueList &entry : std::as_const(FValueLists)) {
        // The activated signal comes from the user's choice, not from setCurrentIndex, so showing
        // a set never writes back into it. The entry is captured by value because the handler
        // outlives the loop.
        connect(entry.list, &QComboBox::activated, this, SlotEdge::Guarded(this, [this, entry](int position) {
            // A position outside the table falls back to the field's present value, which leaves
            // it unchanged.
            FScanSet.*entry.field = entry.values.value(position, FScanSet.*entry.field);
        }));
    }
    for (const FlagList &entry : std::as_const(FFlagLists)) {
        connect(entry.list, &QComboBox::activated, this, SlotEdge::Guarded(this, [this, entry](int position) {
            // With BitControl 4128 (4096 + 32), position 1 of cmbStr gives 6176 by adding 2048,
            // and position 0 brings back 4128.
            FScanSet.BitControl = position == 0 ? FScanSet.BitControl & ~entry.bit : FScanSet.BitControl | entry.bit;
        }));
    }
    // Like activated above, clicked is not emitted by setChecked.
    connect(chkJiaoTi, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this](bool checked) {
        FScanSet.BitControl = checked ? FScanSet.BitControl | AlternateBit : FScanSet.BitControl & ~AlternateBit;
    }));

    btnOK = Named(new QPushButton(QStringLiteral("确定"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to the layout's size hint: the user cannot resize it, and it follows
    // captions that grow in translation.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(PanelParams);
    layout->addLayout(buttons);
}

void TDlgScanSet::showScanSet()
{
    // setText also clears the edit's modified flag, which is how btnOKClick can tell typing from
    // the caption placed here.
    if (FIndex >= 0)
        edtScanSetName->setText(settings().GetScanSetCaption(FScanSet));
    // A value missing from the table gives −1 and so a blank list. A ScanType of 3 shows nothing
    // and stays 3 until the user picks an entry.
    for (const ValueList &entry : std::as_const(FValueLists))
        entry.list->setCurrentIndex(int(entry.values.indexOf(FScanSet.*entry.field)));
    for (const FlagList &entry : std::as_const(FFlagLists))
        entry.list->setCurrentIndex((FScanSet.BitControl & entry.bit) != 0 ? 1 : 0);
    chkJiaoTi->setChecked((FScanSet.BitControl & AlternateBit) != 0);
    // The built-in set is shown as it is and cannot be changed.
    PanelParams->setEnabled(!FScanSet.DefaultTemplate);
    btnOK->setEnabled(!FScanSet.DefaultTemplate);
}

void TDlgScanSet::btnOKClick()
{
    // Works on a second copy, so a refused name or a failed save leaves FScanSet as it was and the
    // dialog open for another try.
    TScanSetInfo scanSet = FScanSet;
    // The edit shows a translated caption; the stored name stays unless the user changes it.
    if (FIndex < 0 || edtScanSetName->isModified())
        scanSet.Name = edtScanSetName->text().trimmed();
    // The name is already trimmed if it was typed, so one of blanks only counts as empty here.
    const QString refusal = nameRefusal(scanSet.Name);
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    const int mode = FIndex < 0 ? TSystemConfigHandler::ssmAdd : TSystemConfigHandler::ssmModify;
    if (!SaveScanSet(this, scanSet, FIndex, mode))
        return;
    FScanSet = scanSet;
    accept();
}

// Why the name cannot be taken; empty when it can. A name is compared with
// the names and the shown captions of every other set.
QString TDlgScanSet::nameRefusal(const QString &name) const
{
    if (name.isEmpty())
        return SectionText("TDlgScanSet", "Messages.ScanSetNameEmpty", "配置名称不能为空！");
    const QList<TScanSetInfo> &scanSets = settings().ScanSets();
    for (int i = 0; i < scanSets.size(); ++i) {
        // Skipping FIndex lets an edited set keep its own name; for a new set FIndex is −1 and no
        // set is skipped. The comparison is exact, including case.
        if (i != FIndex && (scanSets.at(i).Name == name || settings().GetScanSetCaption(scanSets.at(i)) == name))
            return SectionText("TDlgScanSet", "Messages.ScanSetNameRepeat", "配置名称“%s”已存在！", {name});
    }
    return {};
}

void TDlgScanSet::warn(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Warning, text, windowTitle());
}

bool SaveScanSet(QWidget *owner, const TScanSetInfo &scanSet, int index, int mode)
{
    try {
        // A false returned by the store is passed on without a message; the warning below is for
        // exceptions.
        return settings().SaveScanSetInfo(scanSet, index, mode);
    } catch (...) {
        // Fetched inside the handler, while the exception is still the current one.
        const QString reason = DescribeCurrentException();
        UiServices::instance().showMessage(
            owner, UiServices::Icon::Warning,
            MessageText("Comm.SaveScanSetInfoFail", "保存扫描方式设置失败：%s", {reason}),
            owner ? owner->windowTitle() : QString());
        return false;
    }
}
