/*
 * Collects a terminal id, a screen and a group, either for a new card, whose id can be filled in
 * from the chosen screen, or for an existing one, where only the group can change. The caller
 * picks the mode with one of the two Set methods before showing the dialog, and reads the entries
 * back once it is accepted. Later steps tell the modes apart by whether the id and screen controls
 * are enabled.
 */
#include "DlgColonyAddDevice.h"

#include "LanguageTranslator.h"
#include "DialogControls.h"
#include "SlotEdge.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TDlgColonyAddDevice::TDlgColonyAddDevice(QWidget *parent, SerialNumberOf serialNumberOf)
    : QDialog(parent), m_serialNumberOf(std::move(serialNumberOf))
{
    setObjectName(QStringLiteral("DlgColonyAddDevice"));
    setWindowTitle(QStringLiteral("终端编辑"));
    LabelDeviceId = Named(new QLabel(QStringLiteral("终端ID"), this), "LabelDeviceId");
    edtDeviceId = Named(new QLineEdit(this), "edtDeviceId");
    // Typing takes decimal digits only.
    edtDeviceId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtDeviceId));
    LabelScreenName = Named(new QLabel(QStringLiteral("屏幕"), this), "LabelScreenName");
    cmbScreenName = Named(new QComboBox(this), "cmbScreenName");
    LabelGroupName = Named(new QLabel(QStringLiteral("组别"), this), "LabelGroupName");
    cmbGroupName = Named(new QComboBox(this), "cmbGroupName");
    btnOK = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), "btnCancel");

    auto *fields = new QGridLayout;
    fields->addWidget(LabelDeviceId, 0, 0);
    fields->addWidget(edtDeviceId, 0, 1);
    fields->addWidget(LabelScreenName, 1, 0);
    fields->addWidget(cmbScreenName, 1, 1);
    fields->addWidget(LabelGroupName, 2, 0);
    fields->addWidget(cmbGroupName, 2, 1);
    QHBoxLayout *buttons = OkCancelRow(this, btnOK, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmbScreenName, &QComboBox::currentIndexChanged, this,
            SlotEdge::Guarded(this, &TDlgColonyAddDevice::cmbScreenNameChange));

    // Comes after the controls are made and named, because their names are the keys of their
    // texts.
    TLanguageTranslator().TranslateForm(this);
}

void TDlgColonyAddDevice::SetForNewCard(const QStringList &screens, const QStringList &groups, int groupIndex)
{
    cmbScreenName->clear();
    // Adding to the emptied box selects the first screen, which fires cmbScreenNameChange, so the
    // id may be filled in before the dialog is shown.
    cmbScreenName->addItems(screens);
    cmbGroupName->clear();
    cmbGroupName->addItems(groups);
    cmbGroupName->setCurrentIndex(groupIndex);
}

void TDlgColonyAddDevice::SetForCard(const QString &id, const QString &screen, const QStringList &groups,
                                     int groupIndex)
{
    // Set before the screen is added: adding it fires cmbScreenNameChange while the box is still
    // enabled, and an id that was not filled in from a screen makes that handler leave the field
    // alone.
    edtDeviceId->setText(id);
    // Nothing here enables the id and the screen again, so a dialog set for an existing card stays
    // in that mode.
    edtDeviceId->setEnabled(false);
    cmbScreenName->clear();
    cmbScreenName->addItem(screen);
    cmbScreenName->setEnabled(false);
    cmbGroupName->clear();
    cmbGroupName->addItems(groups);
    cmbGroupName->setCurrentIndex(groupIndex);
}

QString TDlgColonyAddDevice::DeviceId() const
{
    return edtDeviceId->text().trimmed();
}

QString TDlgColonyAddDevice::ScreenName() const
{
    return cmbScreenName->currentText();
}

int TDlgColonyAddDevice::GroupIndex() const
{
    return cmbGroupName->currentIndex();
}

void TDlgColonyAddDevice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (edtDeviceId->isEnabled())
        edtDeviceId->setFocus();
    // Fills in the id for the screen selected at this moment; an id the user typed is kept.
    cmbScreenNameChange();
}

// A new card takes the serial number its display read from the card, unless
// the user typed an id: an id filled in for one screen is never kept for
// another.
void TDlgColonyAddDevice::cmbScreenNameChange()
{
    if (!cmbScreenName->isEnabled() || !m_serialNumberOf)
        return;
    // If "123" was filled in, choosing another screen replaces it; once the user makes it "1234"
    // it stays. Clearing the field lets the next choice of screen fill it again.
    if (!edtDeviceId->text().isEmpty() && edtDeviceId->text() != m_filledIn)
        return;
    // Remembered so that the next change can recognise it. An empty answer is kept as well and
    // clears the field.
    m_filledIn = m_serialNumberOf(cmbScreenName->currentText());
    edtDeviceId->setText(m_filledIn);
}

void TDlgColonyAddDevice::done(int result)
{
    // Accepting and rejecting both pass through here, but only accepting is checked. A refused OK
    // leaves the dialog open without a message, and an id of nothing but spaces counts as empty
    // because DeviceId trims it.
    if (result == QDialog::Accepted && (DeviceId().isEmpty() || cmbScreenName->currentIndex() < 0))
        return;
    QDialog::done(result);
}
