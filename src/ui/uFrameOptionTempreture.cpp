/*
 * Edits the unit and correction of a temperature region and leaves its other settings to a
 * TValueTextControls object. Binding copies the region into both sets of controls inside
 * loading(). Edits come back through editable(), which is null during that time or when nothing is
 * bound; the shared controls receive it as a function and so follow each new binding.
 */
#include "uFrameOptionTempreture.h"

#include "EasySpinFloatEdit.h"
#include "SlotEdge.h"
#include "ValueTextControls.h"
#include "uTempretureRegionInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

TFrameOptionTempreture::TFrameOptionTempreture(QWidget *parent) : TOptionFrame(parent)
{
    // Shared must exist before the layout call and connectEdits(), which both use it.
    Shared = new TValueTextControls(this);
    Shared->LayOutBeside(buildTempretureGroup());
    connectEdits();
}

QGroupBox *TFrameOptionTempreture::buildTempretureGroup()
{
    GroupBoxRegionInfo = Named(new QGroupBox(QStringLiteral("温度属性"), this), "GroupBoxRegionInfo");
    QGroupBox *group = GroupBoxRegionInfo;
    optCelsius = Named(new QRadioButton(QStringLiteral("℃"), group), "optCelsius");
    optCelsius->setChecked(true);
    optFahrenheit = Named(new QRadioButton(QStringLiteral("℉"), group), "optFahrenheit");
    edtDelt = Named(new TEasySpinFloatEdit(group), "edtDelt");
    edtDelt->setRange(-100.0, 100.0);

    auto *grid = new QGridLayout(group);
    grid->addWidget(Named(new QLabel(QStringLiteral("温度单位"), group), "LabelMode"), 0, 0);
    grid->addWidget(optCelsius, 0, 1);
    grid->addWidget(optFahrenheit, 0, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("校正"), group), "LabelDelt"), 1, 0);
    grid->addWidget(edtDelt, 1, 1, 1, 2);
    grid->setRowStretch(2, 1);
    return group;
}

TTempretureRegionInfo *TFrameOptionTempreture::editable() const
{
    return ChangeHandlingOn() ? m_region : nullptr;
}

void TFrameOptionTempreture::connectEdits()
{
    Shared->Connect<TTempretureRegionInfo>([this] { return editable(); });
    auto mode = [this] {
        // Both buttons run this handler, which reads the resulting state: 1 for Fahrenheit, 0 for
        // Celsius.
        if (TTempretureRegionInfo *r = editable())
            r->SetMode(optFahrenheit->isChecked() ? 1 : 0);
    };
    connect(optCelsius, &QRadioButton::clicked, this, SlotEdge::Guarded(this, mode));
    connect(optFahrenheit, &QRadioButton::clicked, this, SlotEdge::Guarded(this, mode));
    connect(edtDelt, &TEasySpinFloatEdit::valueEdited, this, SlotEdge::Guarded(this, [this](double value) {
        // The control works in double, the region takes a float, so the value is narrowed here.
        if (TTempretureRegionInfo *r = editable())
            r->SetDelt(float(value));
    }));
}

void TFrameOptionTempreture::Bind(TTempretureRegionInfo *region)
{
    m_region = region;
    showBound();
}

void TFrameOptionTempreture::showBound()
{
    if (!m_region)
        return;
    const TTempretureRegionInfo &r = *m_region;
    loading([&] {
        Shared->Show(r);
        // A mode other than 0 or 1 checks neither button, and the earlier choice stays visible.
        optCelsius->setChecked(r.Mode() == 0);
        optFahrenheit->setChecked(r.Mode() == 1);
        edtDelt->setValue(r.Delt());
    });
}
