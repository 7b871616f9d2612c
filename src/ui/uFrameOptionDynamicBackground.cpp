/*
 * Edits a program's dynamic background: whether it is on, its style and its speed. Bind stores the
 * program and showBound copies its values into the controls, while user edits go back through
 * editable, which decides whether they may be written. The speed list is offset by one from the
 * program's value, and both directions have to apply that shift.
 */
#include "uFrameOptionDynamicBackground.h"

#include "SlotEdge.h"
#include "uEffectsManager.h"
#include "uProgramInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

TFrameOptionDynamicBackground::TFrameOptionDynamicBackground(QWidget *parent) : TOptionFrame(parent)
{
    GroupBoxInfo = Named(new QGroupBox(QStringLiteral("动态背景"), this), "GroupBoxInfo");
    QGroupBox *group = GroupBoxInfo;
    chkEnabledDynamicBackground =
        Named(new QCheckBox(QStringLiteral("使用动态背景"), group), "chkEnabledDynamicBackground");
    // The item index is the number of the background effect.
    cmbDynamicBackgroundStyle = TextList("cmbDynamicBackgroundStyle", group);
    cmbDynamicBackgroundStyle->addItems(DynamicBackgroundEffectListItems());
    cmbDynamicBackgroundStyle->setCurrentIndex(0);
    cmbDynamicBackgroundSpeed = TextList("cmbDynamicBackgroundSpeed", group);
    // Points the user to the group after the dynamic-background command.
    ImageLight = Named(new QLabel(this), "ImageLight");
    ImageLight->setPixmap(style()->standardPixmap(QStyle::SP_ArrowRight));
    // Hidden from the start; a hidden widget takes no room in the layout, so the group begins at
    // the left edge until the arrow is shown.
    ImageLight->hide();

    auto *grid = new QGridLayout(group);
    grid->addWidget(chkEnabledDynamicBackground, 0, 0, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("样式"), group), "LabelDynamicBackgroundStyle"), 1, 0);
    grid->addWidget(cmbDynamicBackgroundStyle, 1, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("速度"), group), "LabelDynamicBackgroundSpeed"), 2, 0);
    grid->addWidget(cmbDynamicBackgroundSpeed, 2, 1);
    grid->setRowStretch(3, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImageLight, 0, Qt::AlignTop);
    layout->addWidget(group);
    connectEdits();
    // The box starts unchecked, so both lists are disabled until a program turns them on or the
    // user does.
    enableLists();
}

// Edits also need a frame that is not hidden. isHidden looks at this widget's own state: with only
// a parent hidden, where isVisible would be false, it still lets edits through.
TProgramInfo *TFrameOptionDynamicBackground::editable() const
{
    return ChangeHandlingOn() && !isHidden() ? m_program : nullptr;
}

void TFrameOptionDynamicBackground::connectEdits()
{
    connect(chkEnabledDynamicBackground, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this](bool on) {
        // Precedes the check for a program, so the lists follow the box even if the edit is not
        // written.
        enableLists();
        if (TProgramInfo *p = editable())
            p->SetDynamicBackgroundEnabled(on);
    }));
    connect(cmbDynamicBackgroundStyle, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        if (TProgramInfo *p = editable())
            p->SetDynamicBackgroundStyle(index);
    }));
    connect(cmbDynamicBackgroundSpeed, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        // Speeds count from 1 and list items from 0: the first item writes speed 1.
        if (TProgramInfo *p = editable())
            p->SetDynamicBackgroundSpeed(index + 1);
    }));
}

void TFrameOptionDynamicBackground::enableLists()
{
    const bool on = chkEnabledDynamicBackground->isChecked();
    cmbDynamicBackgroundStyle->setEnabled(on);
    cmbDynamicBackgroundSpeed->setEnabled(on);
}

// Stores the pointer only, so the program must stay alive while bound. Null is allowed and stops
// edits from being written.
void TFrameOptionDynamicBackground::Bind(TProgramInfo *program)
{
    m_program = program;
    showBound();
}

void TFrameOptionDynamicBackground::showBound()
{
    loading([this] {
        // Without a program the controls keep the values they last showed.
        if (const TProgramInfo *p = m_program) {
            chkEnabledDynamicBackground->setChecked(p->GetDynamicBackgroundEnabled());
            ShowItem(cmbDynamicBackgroundStyle, p->GetDynamicBackgroundStyle());
            // The reverse of the shift in connectEdits: speed 3 selects item 2.
            ShowItem(cmbDynamicBackgroundSpeed, p->GetDynamicBackgroundSpeed() - 1);
        }
        // Outside the condition, so the lists match the box with or without a program. setChecked
        // does not emit clicked, so the click handler would not do this.
        enableLists();
    });
}
