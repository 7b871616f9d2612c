/*
 * Builds a row of three combo boxes for a signed offset in hours and minutes and ties it to a
 * region object. Each box lists its entries so that the index is the stored number, and a user's
 * choice goes straight through a region setter. The region is asked for anew at each choice, so
 * the controls hold no copy of it. Show goes the other way and puts a region's stored values in
 * the boxes.
 */
#include "TimeDifferenceControls.h"

#include "DialogControls.h"
#include "OptionFrame.h"
#include "uTimerRegionInfo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The list starts at 0 without gaps, so index and number are the same: with last = 12 there are 13
// entries and index 7 reads "7".
QComboBox *numberList(const char *name, int last, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (int value = 0; value <= last; ++value)
        combo->addItem(QString::number(value));
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

TTimeDifferenceControls::TTimeDifferenceControls(QWidget *parent, std::function<TTimerRegionInfo *()> editable)
    : QObject(parent), m_editable(std::move(editable))
{
    GroupBoxTimeDiff = new QGroupBox(QStringLiteral("时差"), parent);
    GroupBoxTimeDiff->setObjectName(QStringLiteral("GroupBoxTimeDiff"));
    cmbDeltType = new QComboBox(GroupBoxTimeDiff);
    cmbDeltType->setObjectName(QStringLiteral("cmbDeltType"));
    cmbDeltType->addItems({QStringLiteral("(-)"), QStringLiteral("(+)")});
    cmbDeltHour = numberList("cmbDeltHour", 12, GroupBoxTimeDiff);
    cmbDeltMinute = numberList("cmbDeltMinute", 59, GroupBoxTimeDiff);
    auto *layout = new QHBoxLayout(GroupBoxTimeDiff);
    layout->addWidget(cmbDeltType);
    layout->addWidget(cmbDeltHour);
    layout->addWidget(NamedLabel(GroupBoxTimeDiff, "LabelDeltHour", QStringLiteral("时")));
    layout->addWidget(cmbDeltMinute);
    layout->addWidget(NamedLabel(GroupBoxTimeDiff, "LabelDeltMinute", QStringLiteral("分")));
    layout->addStretch(1);

    // QComboBox::activated comes from a user's choice and not from setCurrentIndex, so filling the
    // boxes by code does not write back to the region.
    auto onChoice = [this](QComboBox *combo, void (TTimerRegionInfo::*set)(int)) {
        connect(combo, &QComboBox::activated, this, [this, set](int index) {
            if (TTimerRegionInfo *region = m_editable())
                (region->*set)(index);
        });
    };
    // Connected apart from the other two because its setter takes a std::uint8_t: 0 is "(-)" and 1
    // is "(+)".
    connect(cmbDeltType, &QComboBox::activated, this, [this](int index) {
        if (TTimerRegionInfo *region = m_editable())
            region->SetDeltType(std::uint8_t(index));
    });
    onChoice(cmbDeltHour, &TTimerRegionInfo::SetDeltHour);
    onChoice(cmbDeltMinute, &TTimerRegionInfo::SetDeltMinute);
}

void TTimeDifferenceControls::Show(const TTimerRegionInfo &region)
{
    ShowItem(cmbDeltType, region.DeltType());
    ShowItem(cmbDeltHour, region.DeltHour());
    ShowItem(cmbDeltMinute, region.DeltMinute());
}
