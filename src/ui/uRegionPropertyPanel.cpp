/*
 * Builds two panels and lays their groups out: one for the properties of a program or region, one
 * for the facts of a display. The builder methods create every control once and store it in a
 * public member, and the constructor then places the finished groups in two columns. No signal is
 * connected here, so filling the controls, reacting to edits and enabling the border controls is
 * left to the owner. The tag given at creation is what tagOf later reads back, and editingControls
 * lists the same tagged controls. HeightForFrames relies on the column layout and margins set by
 * the constructor.
 */
#include "uRegionPropertyPanel.h"

#include "DialogControls.h"
#include "FlashBorderComboBox.h"
#include "OptionFrame.h"
#include "uAnimateType.h"
#include "uEffectsManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// With keyboard tracking off, valueChanged comes once the entry is finished, not per key: typing
// 128 reports 128 alone, not 1, 12 and 128. A change handler therefore never acts on a half-typed
// number. The range clamps in both directions, so setValue(-5) gives 0.
QSpinBox *spinEdit(const char *name, int tag, int maximum, QWidget *parent)
{
    auto *spin = Named(new QSpinBox(parent), name, tag);
    spin->setRange(0, maximum);
    spin->setKeyboardTracking(false);
    return spin;
}

// An empty item list is allowed and leaves the box without entries and with current index -1. Such
// a box needs its entries added before an index can be selected in it.
QComboBox *dropDownList(const char *name, int tag, const QStringList &items, QWidget *parent)
{
    auto *combo = Named(TextList(name, parent), name, tag);
    combo->addItems(items);
    return combo;
}

} // namespace

// Two columns, so that the groups of any node fit the window's first size:
// the small groups on the left (the base group over the border group for a
// region, the border group over the dynamic background for a program), the
// node's own frame on the right with the display group under it.
TRegionPropertyPanel::TRegionPropertyPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelRegionParams"));
    GroupBoxBaseInfo = buildBaseGroup();
    GroupBoxFlashBorder = buildBorderGroup();
    PanelDynamicBackground = Named(new QWidget(this), "PanelDynamicBackground");
    // No margins, so that a frame put in here lines up with the edges of the groups above it.
    auto *background = new QHBoxLayout(PanelDynamicBackground);
    background->setContentsMargins(0, 0, 0, 0);
    // The layout is kept in a member because HeightForFrames needs the gap between two stacked
    // groups.
    auto *left = m_leftColumn = new QVBoxLayout;
    left->addWidget(GroupBoxBaseInfo);
    left->addWidget(GroupBoxFlashBorder);
    left->addWidget(PanelDynamicBackground);
    // Takes the spare height, so the groups stay at the top when others in the column are hidden.
    left->addStretch(1);

    PanelRegionInfo = Named(new QWidget(this), "PanelRegionInfo");
    auto *frames = new QHBoxLayout(PanelRegionInfo);
    frames->setContentsMargins(0, 0, 0, 0);
    GroupBoxDisplayInfo = buildDisplayGroup();
    auto *right = new QVBoxLayout;
    right->addWidget(PanelRegionInfo);
    // Aligned left, the display group keeps its own width instead of being stretched to that of
    // the frame above.
    right->addWidget(GroupBoxDisplayInfo, 0, Qt::AlignLeft);
    right->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(left);
    layout->addLayout(right);
    layout->addStretch(1);
}

// Works out the height without showing anything: it adds up the groups that stand over each other
// for one kind of node, and takes the tallest such stack plus the panel's margins. With a gap of
// 6, groups of 110 and 150 give 266; a frame of 200 over a display group of 130 gives 336; the
// result is then 336 + 2 + 2 = 340. With both lists empty only the left column counts.
int TRegionPropertyPanel::HeightForFrames(const QList<QWidget *> &framesWithDisplay,
                                          const QList<QWidget *> &framesAlone) const
{
    const int spacing = m_leftColumn->spacing();
    auto height = [](const QWidget *widget) { return widget->minimumSizeHint().height(); };
    // Two pairs and not the sum of three, because the base group and the dynamic background belong
    // to different kinds of node. A group added to the left column must be added here too.
    int tallest = std::max(height(GroupBoxBaseInfo) + spacing + height(GroupBoxFlashBorder),
                           height(GroupBoxFlashBorder) + spacing + height(PanelDynamicBackground));
    // The gap of the left column serves for the right one as well: neither column sets a spacing,
    // so both take the same one from the style.
    for (const QWidget *frame : framesWithDisplay)
        tallest = std::max(tallest, height(frame) + spacing + height(GroupBoxDisplayInfo));
    for (const QWidget *frame : framesAlone)
        tallest = std::max(tallest, height(frame));
    const QMargins margins = layout()->contentsMargins();
    return tallest + margins.top() + margins.bottom();
}

// The four grid columns are label, field, label, field, and the name field spans the last three.
// The group is the parent of its controls and deletes them with itself.
QGroupBox *TRegionPropertyPanel::buildBaseGroup()
{
    auto *group = Named(new QGroupBox(QStringLiteral("基本属性"), this), "GroupBoxBaseInfo");
    edtRegionName = Named(new QLineEdit(group), "edtRegionName", tagName);
    // A value from the model above 9999 is shown as 9999, and the spin box then reports the
    // clamped number.
    edtRegionX = spinEdit("edtRegionX", tagX, 9999, group);
    edtRegionY = spinEdit("edtRegionY", tagY, 9999, group);
    edtRegionWidth = spinEdit("edtRegionWidth", tagWidth, 9999, group);
    edtRegionHeight = spinEdit("edtRegionHeight", tagHeight, 9999, group);
    // The place and the size side by side: low enough to stand over the border group.
    auto *grid = new QGridLayout(group);
    grid->addWidget(NamedLabel(group, "lblRegionName", QStringLiteral("名称")), 0, 0);
    grid->addWidget(edtRegionName, 0, 1, 1, 3);
    grid->addWidget(NamedLabel(group, "lblRegionX", QStringLiteral("位置X")), 1, 0);
    grid->addWidget(edtRegionX, 1, 1);
    grid->addWidget(NamedLabel(group, "lblRegionY", QStringLiteral("位置Y")), 1, 2);
    grid->addWidget(edtRegionY, 1, 3);
    grid->addWidget(NamedLabel(group, "lblRegionWidth", QStringLiteral("宽度")), 2, 0);
    grid->addWidget(edtRegionWidth, 2, 1);
    grid->addWidget(NamedLabel(group, "lblRegionHeight", QStringLiteral("高度")), 2, 2);
    grid->addWidget(edtRegionHeight, 2, 3);
    // Both field columns share the spare width equally, while the labels keep the width of their
    // text.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return group;
}

// The clear mode and speed boxes are created without entries. The first three captions are kept in
// members, so they can be reached after building; the last two cannot, except by object name.
QGroupBox *TRegionPropertyPanel::buildDisplayGroup()
{
    auto *group = Named(new QGroupBox(QStringLiteral("显示属性"), this), "GroupBoxDisplayInfo");
    cmbDisplayMode = dropDownList("cmbDisplayMode", tagDisplayMode, DisplayModeListItems(), group);
    cmbDisplayStyle = dropDownList("cmbDisplayStyle", tagDisplayStyle, DynamicTextEffectListItems(), group);
    cmbClearMode = dropDownList("cmbClearMode", tagClearMode, {}, group);
    cmbSpeed = dropDownList("cmbSpeed", tagSpeed, {}, group);
    edtDisplayDelay = spinEdit("edtDisplayDelay", tagDisplayDelay, 40, group);
    lblDisplayMode = NamedLabel(group, "lblDisplayMode", QStringLiteral("上屏方式"));
    lblDisplayStyle = NamedLabel(group, "lblDisplayStyle", QStringLiteral("样式"));
    lblClearMode = NamedLabel(group, "lblClearMode", QStringLiteral("清屏方式"));
    auto *form = new QFormLayout(group);
    form->addRow(lblDisplayMode, cmbDisplayMode);
    form->addRow(lblDisplayStyle, cmbDisplayStyle);
    form->addRow(lblClearMode, cmbClearMode);
    form->addRow(NamedLabel(group, "lblSpeed", QStringLiteral("速度")), cmbSpeed);
    form->addRow(NamedLabel(group, "lblDisplayDelay", QStringLiteral("停留时间")), edtDisplayDelay);
    // Not offered: the clear mode is only kept in the region's record.
    lblClearMode->hide();
    // Both the caption and the field are hidden, since a form row gives up its space only when
    // neither is visible. The box still has to exist, because editingControls hands it out with
    // the others.
    cmbClearMode->hide();
    return group;
}

// The group starts in the switched-off state: the check box is clear and everything below it is
// disabled. Whoever sets or handles the check box has to enable the rest.
QGroupBox *TRegionPropertyPanel::buildBorderGroup()
{
    auto *group = Named(new QGroupBox(QStringLiteral("动感边框"), this), "GroupBoxFlashBorder");
    chkFlashBorderEnabled = Named(new QCheckBox(QStringLiteral("显示动感边框"), group), "chkFlashBorderEnabled",
                                  tagFlashBorderEnabled);
    optFlashBorderOneColor = Named(new QRadioButton(QStringLiteral("单色"), group), "optFlashBorderOneColor",
                                   tagFlashBorderOneColorOption);
    // The two radio buttons share a parent and so exclude each other; checking one here means that
    // the pair is never without a choice.
    optFlashBorderOneColor->setChecked(true);
    cmbFlashBorderOneColor = Named(new TFlashBorderComboBox(group), "cmbFlashBorderOneColor", tagFlashBorderOneColor);
    optFlashBorderFlashColor = Named(new QRadioButton(QStringLiteral("炫色"), group), "optFlashBorderFlashColor",
                                     tagFlashBorderFlashColorOption);
    cmbFlashBorderFlashColor =
        Named(new TFlashBorderComboBox(group), "cmbFlashBorderFlashColor", tagFlashBorderFlashColor);
    cmbFlashBorderSpeed = dropDownList("cmbFlashBorderSpeed", tagFlashBorderSpeed, {}, group);
    // The position in this list is the current index of the box: 0 fixed, 1 clockwise, 2
    // counter-clockwise, and 3 to 5 the same three with flashing added. Index 4 is thus 1 + 3.
    // Reordering the entries changes what an index stands for.
    cmbFlashBorderDirection = dropDownList(
        "cmbFlashBorderDirection", tagFlashBorderDirection,
        {QStringLiteral("固定显示"), QStringLiteral("顺时针转动"), QStringLiteral("逆时针转动"), QStringLiteral("闪烁"),
         QStringLiteral("闪烁+顺时针转动"), QStringLiteral("闪烁+逆时针转动")},
        group);
    auto *grid = new QGridLayout(group);
    grid->addWidget(chkFlashBorderEnabled, 0, 0, 1, 2);
    grid->addWidget(optFlashBorderOneColor, 1, 0);
    grid->addWidget(cmbFlashBorderOneColor, 1, 1);
    grid->addWidget(optFlashBorderFlashColor, 2, 0);
    grid->addWidget(cmbFlashBorderFlashColor, 2, 1);
    grid->addWidget(NamedLabel(group, "lblFlashBorderSpeed", QStringLiteral("游走速度")), 3, 0);
    grid->addWidget(cmbFlashBorderSpeed, 3, 1);
    grid->addWidget(NamedLabel(group, "lblFlashBorderDirection", QStringLiteral("游走方向")), 4, 0);
    grid->addWidget(cmbFlashBorderDirection, 4, 1);
    // The check box is left out, as it must stay usable to switch the others on. The casts give
    // the braced list a single element type.
    for (QWidget *control : {static_cast<QWidget *>(optFlashBorderOneColor),
                             static_cast<QWidget *>(cmbFlashBorderOneColor),
                             static_cast<QWidget *>(optFlashBorderFlashColor),
                             static_cast<QWidget *>(cmbFlashBorderFlashColor),
                             static_cast<QWidget *>(cmbFlashBorderSpeed),
                             static_cast<QWidget *>(cmbFlashBorderDirection)})
        control->setEnabled(false);
    return group;
}

// Returns 0 for a null pointer and for an object without the property. The Tag values begin at 1,
// so 0 can't be mistaken for one of the controls.
int TRegionPropertyPanel::tagOf(const QObject *control)
{
    return control ? control->property("tag").toInt() : 0;
}

// The order is that of the Tag values, so the control at index i carries tag i + 1. A new tagged
// control has to be added here by hand, or it is missed by callers that go through this list.
QList<QObject *> TRegionPropertyPanel::editingControls() const
{
    return {edtRegionName,          edtRegionX,           edtRegionY,           edtRegionWidth,
            edtRegionHeight,        cmbDisplayMode,       cmbDisplayStyle,      cmbClearMode,
            cmbSpeed,               edtDisplayDelay,      chkFlashBorderEnabled, optFlashBorderOneColor,
            cmbFlashBorderOneColor, optFlashBorderFlashColor, cmbFlashBorderFlashColor, cmbFlashBorderSpeed,
            cmbFlashBorderDirection};
}

TMonitorParamsPanel::TMonitorParamsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelMonitorParams"));
    auto *grid = new QGridLayout(this);
    // Holds the caption that addRow made last, since addRow itself returns only the value label.
    QLabel *caption = nullptr;
    auto addRow = [&](int row, int column, const char *labelName, const QString &text, const char *valueName) {
        caption = NamedLabel(this, labelName, text);
        // Each logical column takes two grid columns: column 0 uses 0 and 1, column 1 uses 2 and
        // 3.
        grid->addWidget(caption, row, column * 2, Qt::AlignRight);
        QLabel *value = NamedLabel(this, valueName, QString());
        // The value labels start empty; the minimum width keeps the second pair of columns from
        // moving close to the first until they are filled.
        value->setMinimumWidth(120);
        grid->addWidget(value, row, column * 2 + 1);
        return value;
    };
    txtCardModel = addRow(0, 0, "lblCardModel", QStringLiteral("控制卡型号："), "txtCardModel");
    txtMonitorWidth = addRow(1, 0, "lblMonitorWidth", QStringLiteral("屏体宽度："), "txtMonitorWidth");
    txtMonitorHeight = addRow(2, 0, "lblMonitorHeight", QStringLiteral("屏体高度："), "txtMonitorHeight");
    txtMonitorColorMode = addRow(0, 1, "lblMonitorColorMode", QStringLiteral("单元板颜色："), "txtMonitorColorMode");
    txtMonitorConnectMode =
        addRow(1, 1, "lblMonitorConnectMode", QStringLiteral("通讯方式："), "txtMonitorConnectMode");
    txtMonitorConnectPort = addRow(2, 1, "lblMonitorConnectPort", QStringLiteral("端口："), "txtMonitorConnectPort");
    // Must directly follow the port row: one more addRow in between would put another row's
    // caption into this member.
    lblMonitorConnectPort = caption;
    // Column 4 and row 3 hold no widget. They take the spare room and keep the rows together at
    // the top left.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);
}
