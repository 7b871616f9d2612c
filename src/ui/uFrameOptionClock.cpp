/*
 * Builds the controls for a clock region and ties them to whichever region is bound. In one
 * direction, SetRegion calls showBound, which copies the region's values into the controls. In the
 * other, each handler asks editable for the region and writes one property to it, or does nothing
 * when it gets null. Whether a part's lists are usable depends on its check box alone, through
 * enableParts.
 */
#include "uFrameOptionClock.h"

#include "EasySpinEdit.h"
#include "FontControls.h"
#include "SlotEdge.h"
#include "TimeDifferenceControls.h"
#include "uTimerRegionInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The lists hold the formats themselves: a date or time format is stored as
// its text, so these entries are never translated.
const QStringList DateFormats = {QStringLiteral("YYYY/MM/DD"), QStringLiteral("MM/DD/YYYY"),
                                 QStringLiteral("DD/MM/YYYY"), QStringLiteral("YYYY年MM月DD日")};
// Simplified and traditional spellings are separate entries, because the chosen text itself goes
// into the region.
const QStringList TimeFormats = {QStringLiteral("HH:MM:SS"),      QStringLiteral("HH:MM"),
                                 QStringLiteral("HH时MM分SS秒"), QStringLiteral("HH时MM分"),
                                 QStringLiteral("HH時MM分SS秒"), QStringLiteral("HH時MM分")};

QComboBox *dropDownList(const char *name, const QStringList &items, QWidget *parent)
{
    QComboBox *combo = TextList(name, parent);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

TFrameOptionClock::TFrameOptionClock(QWidget *parent) : TOptionFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The font group stands under the fixed text: beside it, the frame would
    // be wider than the window's first size in some languages.
    GroupBoxFont = TFontControls::MakeFontGroup(this, Font);
    // The left column puts GroupBoxFont into its layout, so the font group must exist by now.
    // connectEdits in turn needs the controls of both columns.
    layout->addWidget(buildLeftColumn());
    layout->addWidget(buildClockGroup());
    connectEdits();
    // No box is checked yet, so the part lists and the fixed text start disabled.
    enableParts();
}

QWidget *TFrameOptionClock::buildLeftColumn()
{
    auto *column = Named(new QWidget(this), "Panel6");
    // Passes a function and not the region: m_region is still null here and changes with each
    // SetRegion, and the function returns the one bound at the moment of the call.
    TimeDifference = new TTimeDifferenceControls(column, [this] { return editable(); });

    GroupBoxText = Named(new QGroupBox(QStringLiteral("固定文本"), column), "GroupBoxText");
    chkEnabledText = Named(new QCheckBox(QStringLiteral("使用固定文本"), GroupBoxText), "chkEnabledText");
    edtText = Named(new QLineEdit(GroupBoxText), "edtText");
    // Stands beside the fixed text, but the colour it shows is that of the region's font.
    cmbFontColor = makeColorList("cmbFontColor", GroupBoxText);
    auto *text = new QGridLayout(GroupBoxText);
    text->addWidget(chkEnabledText, 0, 0, 1, 2);
    text->addWidget(edtText, 1, 0);
    text->addWidget(cmbFontColor, 1, 1);
    text->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TimeDifference->GroupBoxTimeDiff);
    layout->addWidget(GroupBoxText);
    layout->addWidget(GroupBoxFont);
    layout->addStretch(1);
    return column;
}

QGroupBox *TFrameOptionClock::buildClockGroup()
{
    GroupBoxRegionInfo = Named(new QGroupBox(QStringLiteral("时钟属性"), this), "GroupBoxRegionInfo");
    QGroupBox *group = GroupBoxRegionInfo;
    optOneLine = Named(new QRadioButton(QStringLiteral("单行显示"), group), "optOneLine");
    // Both radio buttons have the group box as parent, which makes them exclude each other.
    optOneLine->setChecked(true);
    optMultiLine = Named(new QRadioButton(QStringLiteral("多行显示"), group), "optMultiLine");
    edtFieldSpace = Named(new TEasySpinEdit(group), "edtFieldSpace");
    edtFieldSpace->setRange(0, 100);
    // Only the arrows change the gap.
    edtFieldSpace->findChild<QLineEdit *>()->setReadOnly(true);
    chkDateWeekExchange =
        Named(new QCheckBox(QStringLiteral("日期与星期位置互换"), group), "chkDateWeekExchange");
    chkShowDate = Named(new QCheckBox(QStringLiteral("显示日期"), group), "chkShowDate");
    cmbDateFormat = dropDownList("cmbDateFormat", DateFormats, group);
    cmbDateColor = makeColorList("cmbDateColor", group);
    chkShowWeek = Named(new QCheckBox(QStringLiteral("显示星期"), group), "chkShowWeek");
    // These entries are samples of a style. Unlike the date and time formats, the region stores
    // the entry's index, so their order must not change: "Mon" is stored as 1.
    cmbWeekFormat = dropDownList(
        "cmbWeekFormat", {QStringLiteral("星期一"), QStringLiteral("Mon"), QStringLiteral("Monday")}, group);
    cmbWeekColor = makeColorList("cmbWeekColor", group);
    chkShowTime = Named(new QCheckBox(QStringLiteral("显示时间"), group), "chkShowTime");
    cmbTimeFormat = dropDownList("cmbTimeFormat", TimeFormats, group);
    cmbTimeColor = makeColorList("cmbTimeColor", group);

    auto *grid = new QGridLayout(group);
    grid->addWidget(optOneLine, 0, 0);
    grid->addWidget(optMultiLine, 0, 1);
    auto *space = new QHBoxLayout;
    space->addWidget(Named(new QLabel(QStringLiteral("间距"), group), "LabelFieldSpace"));
    space->addWidget(edtFieldSpace);
    grid->addLayout(space, 0, 2);
    grid->addWidget(chkDateWeekExchange, 1, 0, 1, 3);
    grid->addWidget(chkShowDate, 2, 0);
    grid->addWidget(cmbDateFormat, 2, 1);
    grid->addWidget(cmbDateColor, 2, 2);
    grid->addWidget(chkShowWeek, 3, 0);
    grid->addWidget(cmbWeekFormat, 3, 1);
    grid->addWidget(cmbWeekColor, 3, 2);
    grid->addWidget(chkShowTime, 4, 0);
    grid->addWidget(cmbTimeFormat, 4, 1);
    grid->addWidget(cmbTimeColor, 4, 2);
    grid->setRowStretch(5, 1);
    return group;
}

// The single gate for writing: null when no region is bound or while change handling is off.
// Handlers call it at the time of the edit and must not keep the result, as the bound region can
// change.
TClockRegionInfo *TFrameOptionClock::editable() const
{
    return ChangeHandlingOn() ? m_region : nullptr;
}

// The check box, radio button, combo box and line edit signals used here come from user actions
// only. Setting those controls from code, as showBound does, does not emit them.
void TFrameOptionClock::connectEdits()
{
    // Serves both radio buttons. When clicked is emitted the exclusive pair has already been
    // updated, so reading optMultiLine alone tells the mode.
    auto lineMode = [this] {
        if (TClockRegionInfo *r = editable())
            r->SetMultiLine(optMultiLine->isChecked());
    };
    connect(optOneLine, &QRadioButton::clicked, this, SlotEdge::Guarded(this, lineMode));
    connect(optMultiLine, &QRadioButton::clicked, this, SlotEdge::Guarded(this, lineMode));
    connect(edtFieldSpace, &TEasySpinEdit::valueEdited, this, SlotEdge::Guarded(this, [this](int value) {
        if (TClockRegionInfo *r = editable())
            r->SetFieldSpace(value);
    }));
    connect(chkDateWeekExchange, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this](bool on) {
        if (TClockRegionInfo *r = editable())
            r->SetDateWeekExchange(on);
    }));
    connectPart(chkShowDate, &TClockRegionInfo::SetShowDate, cmbDateColor, &TClockRegionInfo::SetDateColor);
    connectPart(chkShowWeek, &TClockRegionInfo::SetShowWeek, cmbWeekColor, &TClockRegionInfo::SetWeekColor);
    connectPart(chkShowTime, &TClockRegionInfo::SetShowTime, cmbTimeColor, &TClockRegionInfo::SetTimeColor);
    // Writes the position as well as the text: the third entry gives index 2 and "DD/MM/YYYY". The
    // index is in place before the setter runs.
    connect(cmbDateFormat, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        if (TClockRegionInfo *r = editable()) {
            r->DateFormatIndex = index;
            r->SetDateFormat(cmbDateFormat->itemText(index));
        }
    }));
    connect(cmbWeekFormat, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        // The list has three entries, so the index fits the narrow type.
        if (TClockRegionInfo *r = editable())
            r->SetWeekFormat(std::uint8_t(index));
    }));
    connect(cmbTimeFormat, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        if (TClockRegionInfo *r = editable()) {
            r->TimeFormatIndex = index;
            r->SetTimeFormat(cmbTimeFormat->itemText(index));
        }
    }));

    connect(chkEnabledText, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this](bool on) {
        // Runs before the region is asked for, so the text and colour controls follow the box even
        // when nothing can be written.
        enableParts();
        if (TClockRegionInfo *r = editable())
            r->SetEnabledText(on);
    }));
    connect(edtText, &QLineEdit::textEdited, this, SlotEdge::Guarded(this, [this](const QString &text) {
        if (TClockRegionInfo *r = editable())
            r->SetText(text);
    }));
    Font->ConnectTo<TClockRegionInfo>(cmbFontColor, [this] { return editable(); });
}

// Wires one part of the clock, date, week day or time, by taking its setters as member pointers.
// The pointers are captured by value, since the handlers outlive this call. The part's format list
// is connected separately in connectEdits, because the three formats are stored in different ways.
void TFrameOptionClock::connectPart(QCheckBox *shown, void (TClockRegionInfo::*setShown)(std::uint8_t),
                                    TEasyColorComboBox *color, void (TClockRegionInfo::*setColor)(std::int32_t))
{
    connect(shown, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this, setShown](bool on) {
        enableParts();
        if (TClockRegionInfo *r = editable())
            (r->*setShown)(on);
    }));
    connect(color, &TEasyColorComboBox::colorEdited, this,
            SlotEdge::Guarded(this, [this, setColor](std::int32_t value) {
        if (TClockRegionInfo *r = editable())
            (r->*setColor)(value);
    }));
}

// Reads nothing but the check boxes, so it can be called at any time, with or without a region. A
// new part needs its controls added here as well as in showBound.
void TFrameOptionClock::enableParts()
{
    cmbDateFormat->setEnabled(chkShowDate->isChecked());
    cmbDateColor->setEnabled(chkShowDate->isChecked());
    cmbWeekFormat->setEnabled(chkShowWeek->isChecked());
    cmbWeekColor->setEnabled(chkShowWeek->isChecked());
    cmbTimeFormat->setEnabled(chkShowTime->isChecked());
    cmbTimeColor->setEnabled(chkShowTime->isChecked());
    edtText->setEnabled(chkEnabledText->isChecked());
    cmbFontColor->setEnabled(chkEnabledText->isChecked());
}

// Only the pointer is kept, so the owner must bind another region or null before this one is
// destroyed. After null the controls keep their last values, but editable returns null and edits
// go nowhere.
void TFrameOptionClock::SetRegion(TClockRegionInfo *region)
{
    m_region = region;
    showBound();
}

void TFrameOptionClock::showBound()
{
    if (!m_region)
        return;
    const TClockRegionInfo &r = *m_region;
    loading([&] {
        // Qt ignores unchecking the checked button of an exclusive pair. Going from several lines
        // to one, this call changes nothing and the next one, checking optOneLine, clears it. Both
        // calls are needed to cover both directions.
        optMultiLine->setChecked(r.MultiLine() != 0);
        optOneLine->setChecked(r.MultiLine() == 0);
        edtFieldSpace->setValue(r.FieldSpace());
        chkDateWeekExchange->setChecked(r.DateWeekExchange() != 0);
        chkShowDate->setChecked(r.ShowDate() != 0);
        // The date and time lists are matched by the stored text and not by DateFormatIndex or
        // TimeFormatIndex; the week list below goes by index.
        TFontControls::SelectText(cmbDateFormat, r.DateFormat());
        cmbDateColor->SetSelectedColor(r.DateColor());
        chkShowWeek->setChecked(r.ShowWeek() != 0);
        ShowItem(cmbWeekFormat, r.WeekFormat());
        cmbWeekColor->SetSelectedColor(r.WeekColor());
        chkShowTime->setChecked(r.ShowTime() != 0);
        TFontControls::SelectText(cmbTimeFormat, r.TimeFormat());
        cmbTimeColor->SetSelectedColor(r.TimeColor());
        TimeDifference->Show(r);
        chkEnabledText->setChecked(r.EnabledText() != 0);
        edtText->setText(r.Text());
        Font->ShowFont(r.Font());
        cmbFontColor->SetSelectedColor(r.Font().Color);
        // Must follow the setChecked calls above: they do not emit clicked, so nothing else would
        // update the enabled state for the new region.
        enableParts();
    });
}
