#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds a GPRS card to the group or moves one to another group: its terminal
// id, the display it belongs to and its group. OK is refused without an id or
// a display.
class TDlgColonyAddDevice : public QDialog
{
    Q_OBJECT

public:
    // The serial number a display read from its card (its second name); none
    // for a name without display.
    using SerialNumberOf = std::function<QString(const QString &displayName)>;

    explicit TDlgColonyAddDevice(QWidget *parent = nullptr, SerialNumberOf serialNumberOf = {});

    // For a new card: the displays to choose from (the first selected) and
    // the groups (`groupIndex` selected).
    void SetForNewCard(const QStringList &screens, const QStringList &groups, int groupIndex);
    // For a card that exists: its id and display shown, not editable.
    void SetForCard(const QString &id, const QString &screen, const QStringList &groups, int groupIndex);

    QString DeviceId() const;
    QString ScreenName() const;
    int GroupIndex() const;

    void done(int result) override;

    QLabel *LabelDeviceId;
    QLineEdit *edtDeviceId;
    QLabel *LabelScreenName;
    QComboBox *cmbScreenName;
    QLabel *LabelGroupName;
    QComboBox *cmbGroupName;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmbScreenNameChange();

    SerialNumberOf m_serialNumberOf;
    // The id last filled in from a display, replaced while the user has not
    // changed it.
    QString m_filledIn;
};
