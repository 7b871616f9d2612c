/*
 * Lets the user edit a watch dial: its pens, its style, its time difference and a fixed text. A
 * static table drives the six pen rows, so building, connecting and showing them are loops over
 * the same entries. Edits pass through editable() to the region's setters, and pens and text
 * offsets are read, changed and written back whole. SetRegion() stores the region and calls
 * showBound(), which fills the controls inside loading() so that this is not taken for editing.
 * The controls must be built before connectEdits() and enableText(), which use them.
 */
#include "uFrameOptionWatch.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of the dial group: its caption in UTF-8, the object names of its three widgets, the
// upper limit of the width, and the accessors that tie it to one pen of the region.
struct PenRow
{
    const char *label;
    const char *labelName;
    const char *widthName;
    const char *colorName;
    int maxWidth;
    // The getter gives the region's pen as const, so a change needs a copy and goes back through
    // the setter.
    const TWatchPen &(TWatchRegionInfo::*get)() const;
    void (TWatchRegionInfo::*set)(const TWatchPen &);
};

// Indexed by the Pen enumeration, so the rows must stay in its order. The index also decides the
// grid cell: the first three rows fill the left half, the last three the right. A row left out
// would leave null accessors at the end of the array.
const std::array<PenRow, TFrameOptionWatch::PenCount> PenRows = {{
    {"整点属性", "LabelHourTick", "edtHourTickWidth", "cmbHourTickColor", 9, &TWatchRegionInfo::HourTick,
     &TWatchRegionInfo::SetHourTick},
    {"3.6.9点属性", "Label369Tick", "edt369TickWidth", "cmb369TickColor", 9, &TWatchRegionInfo::Tick369,
     &TWatchRegionInfo::Set369Tick},
    {"分点属性", "LabelMinuteTick", "edtMinuteTickWidth", "cmbMinuteTickColor", 1, &TWatchRegionInfo::MinuteTick,
     &TWatchRegionInfo::SetMinuteTick},
    {"时针", "LabelHourLine", "edtHourLineWidth", "cmbHourLineColor", 9, &TWatchRegionInfo::HourLine,
     &TWatchRegionInfo::SetHourLine},
    {"分针", "LabelMinuteLine", "edtMinuteLineWidth", "cmbMinuteLineColor", 9, &TWatchRegionInfo::MinuteLine,
     &TWatchRegionInfo::SetMinuteLine},
    {"秒针", "LabelSecondLine", "edtSecondLineWidth", "cmbSecondLineColor", 1, &TWatchRegionInfo::SecondLine,
     &TWatchRegionInfo::SetSecondLine},
}};

} // namespace

TFrameOptionWatch::TFrameOptionWatch(QWidget *parent) : TOptionFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildLeftColumn());
    layout->addWidget(buildDialGroup());
    connectEdits();
    // The box starts unchecked, so the text controls start disabled even before a region is bound.
    enableText();
}

QToolButton *TFrameOptionWatch::makeMoveButton(const char *name, const QString &caption, const QString &hint)
{
    // The parent is GroupBoxText, so buildLeftColumn() has to create that group before it makes a
    // button.
    auto *button = Named(new QToolButton(GroupBoxText), name);
    button->setText(caption);
    button->setToolTip(hint);
    return button;
}

QWidget *TFrameOptionWatch::buildLeftColumn()
{
    auto *column = Named(new QWidget(this), "Panel6");
    // The callable is asked for the region instead of keeping a pointer that a later SetRegion()
    // would make stale.
    TimeDifference = new TTimeDifferenceControls(column, [this] { return editable(); });

    GroupBoxText = Named(new QGroupBox(QStringLiteral("固定文本"), column), "GroupBoxText");
    chkEnabledText = Named(new QCheckBox(QStringLiteral("使用固定文本"), GroupBoxText), "chkEnabledText");
    edtText = Named(new QLineEdit(GroupBoxText), "edtText");
    Font = new TFontControls(GroupBoxText);
    cmbFontColor = makeColorList("cmbFontColor", GroupBoxText);
    btnTextLeft = makeMoveButton("btnTextLeft", QStringLiteral("←"), QStringLiteral("左移"));
    btnTextUp = makeMoveButton("btnTextUp", QStringLiteral("↑"), QStringLiteral("上移"));
    btnTextRight = makeMoveButton("btnTextRight", QStringLiteral("→"), QStringLiteral("右移"));
    btnTextDown = makeMoveButton("btnTextDown", QStringLiteral("↓"), QStringLiteral("下移"));
    btnTextCenter = makeMoveButton("btnTextCenter", QStringLiteral("+"), QStringLiteral("居中"));

    // The font name has a row of its own, so that the group leaves the dial
    // room beside it at the window's first size.
    auto *grid = new QGridLayout(GroupBoxText);
    grid->addWidget(chkEnabledText, 0, 0);
    grid->addWidget(edtText, 0, 1, 1, 2);
    grid->addWidget(Font->cmbFontName, 1, 0, 1, 3);
    auto *format = new QHBoxLayout;
    format->addWidget(Font->cmbFontSize);
    format->addWidget(cmbFontColor);
    format->addSpacing(8);
    format->addLayout(Font->makeStyleLayout());
    grid->addLayout(format, 2, 0, 1, 3);
    auto *moves = new QHBoxLayout;
    for (QToolButton *button : {btnTextLeft, btnTextUp, btnTextRight, btnTextDown, btnTextCenter})
        moves->addWidget(button);
    moves->addStretch(1);
    grid->addLayout(moves, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TimeDifference->GroupBoxTimeDiff);
    layout->addWidget(GroupBoxText);
    layout->addStretch(1);
    return column;
}

QGroupBox *TFrameOptionWatch::buildDialGroup()
{
    GroupBoxRegionInfo = Named(new QGroupBox(QStringLiteral("表盘属性"), this), "GroupBoxRegionInfo");
    QGroupBox *group = GroupBoxRegionInfo;
    cmbStyle = TextList("cmbStyle", group);
    cmbStyle->addItem(QStringLiteral("传统"));
    cmbStyle->setCurrentIndex(0);

    // Ticks on the left, hands on the right.
    auto *grid = new QGridLayout(group);
    grid->addWidget(Named(new QLabel(QStringLiteral("样式"), group), "LabelStyle"), 0, 0);
    grid->addWidget(cmbStyle, 0, 1, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("宽度"), group), "LabelWidth"), 1, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("颜色"), group), "LabelColor"), 1, 2);
    // Column 3 stays empty and separates the left half, columns 0 to 2, from the right half,
    // columns 4 to 6.
    grid->setColumnMinimumWidth(3, 12);
    for (int pen = 0; pen < PenCount; ++pen) {
        const PenRow &row = PenRows[pen];
        PenWidths[pen] = Named(new TEasySpinEdit(group), row.widthName);
        // The limit differs by row: the minute ticks and the second hand go no wider than 1, the
        // others up to 9.
        PenWidths[pen]->setRange(0, row.maxWidth);
        PenColors[pen] = makeColorList(row.colorName, group);
        const int line = pen % 3 + 2;
        const int column = pen / 3 * 4;
        grid->addWidget(Named(new QLabel(QString::fromUtf8(row.label), group), row.labelName), line, column);
        grid->addWidget(PenWidths[pen], line, column + 1);
        grid->addWidget(PenColors[pen], line, column + 2);
    }
    grid->setRowStretch(5, 1);
    return group;
}

TWatchRegionInfo *TFrameOptionWatch::editable() const
{
    // Asked anew at each edit, so a handler acts on the region bound at that moment; callers must
    // test for null.
    return ChangeHandlingOn() ? m_region : nullptr;
}

void TFrameOptionWatch::connectEdits()
{
    // Qt emits activated only for a choice by the user, not for an index set by code.
    connect(cmbStyle, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        if (TWatchRegionInfo *r = editable())
            r->SetStyle(std::uint8_t(index));
    }));
    for (int pen = 0; pen < PenCount; ++pen)
        connectPen(Pen(pen));
    connect(btnTextLeft, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { moveText(&TTextOffset::Left); }));
    connect(btnTextUp, &QToolButton::clicked, this, SlotEdge::Guarded(this, [this] { moveText(&TTextOffset::Up); }));
    connect(btnTextRight, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { moveText(&TTextOffset::Right); }));
    connect(btnTextDown, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { moveText(&TTextOffset::Down); }));
    // Centring assigns a fresh offset and so drops the steps counted until then.
    connect(btnTextCenter, &QToolButton::clicked, this, SlotEdge::Guarded(this, [this] {
        if (TWatchRegionInfo *r = editable())
            r->SetTextOffset({});
    }));
    connect(chkEnabledText, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this](bool on) {
        // Runs outside the region test, so the controls follow the box even when no region can
        // take the change.
        enableText();
        if (TWatchRegionInfo *r = editable())
            r->SetEnabledText(on);
    }));
    connect(edtText, &QLineEdit::textEdited, this, SlotEdge::Guarded(this, [this](const QString &text) {
        if (TWatchRegionInfo *r = editable())
            r->SetText(text);
    }));
    Font->ConnectTo<TWatchRegionInfo>(cmbFontColor, [this] { return editable(); });
}

// Width and colour each replace only their own half of the region's pen.
void TFrameOptionWatch::connectPen(Pen pen)
{
    const PenRow &row = PenRows[pen];
    // The row is captured by value, so the handler does not depend on the local reference.
    connect(PenWidths[pen], &TEasySpinEdit::valueEdited, this, SlotEdge::Guarded(this, [this, row](int width) {
        if (TWatchRegionInfo *r = editable()) {
            // The pen is read at the time of the edit, not when connecting, so it carries the
            // latest colour. Changing a width from 2 to 5 stores 5 with that colour unchanged.
            TWatchPen changed = (r->*row.get)();
            changed.Width = width;
            (r->*row.set)(changed);
        }
    }));
    connect(PenColors[pen], &TEasyColorComboBox::colorEdited, this,
            SlotEdge::Guarded(this, [this, row](std::int32_t color) {
        if (TWatchRegionInfo *r = editable()) {
            TWatchPen changed = (r->*row.get)();
            changed.Color = color;
            (r->*row.set)(changed);
        }
    }));
}

// Each click adds one to the counter of its own direction, and opposite directions are not set off
// here: with Left at 2, a click on the right button leaves Left at 2 and raises Right by 1.
void TFrameOptionWatch::moveText(std::int32_t TTextOffset::*count)
{
    if (TWatchRegionInfo *r = editable()) {
        TTextOffset offset = r->TextOffset();
        ++(offset.*count);
        r->SetTextOffset(offset);
    }
}

void TFrameOptionWatch::enableText()
{
    const bool on = chkEnabledText->isChecked();
    // The list needs its explicit type, since the pointers are of different widget classes and no
    // common type would be deduced.
    for (QWidget *control : std::initializer_list<QWidget *>{edtText, cmbFontColor, btnTextLeft, btnTextUp,
                                                              btnTextRight, btnTextDown, btnTextCenter})
        control->setEnabled(on);
}

void TFrameOptionWatch::SetRegion(TWatchRegionInfo *region)
{
    // Stored first, because showBound() and the handlers read it. Null leaves the controls as they
    // were and makes editable() return null.
    m_region = region;
    showBound();
}

void TFrameOptionWatch::showBound()
{
    if (!m_region)
        return;
    const TWatchRegionInfo &r = *m_region;
    loading([&] {
        ShowItem(cmbStyle, r.Style());
        for (int pen = 0; pen < PenCount; ++pen) {
            // The same table entry that connectPen() writes through is read here, so a row shows
            // the pen it edits.
            const TWatchPen &value = (r.*PenRows[pen].get)();
            PenWidths[pen]->setValue(value.Width);
            PenColors[pen]->SetSelectedColor(value.Color);
        }
        TimeDifference->Show(r);
        chkEnabledText->setChecked(r.EnabledText() != 0);
        edtText->setText(r.Text());
        // Called explicitly, because setChecked() does not emit clicked and the handler that would
        // do this does not run.
        enableText();
        Font->ShowFont(r.Font());
        // The colour list belongs to this frame and not to Font, so it is filled separately from
        // the same font record.
        cmbFontColor->SetSelectedColor(r.Font().Color);
    });
}
