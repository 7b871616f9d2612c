#pragma once

#include "uScanSetInfo.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds a scan set of the unit boards to the settings store, or edits one.
// The built-in set can be viewed but not changed.
//
// The dialog edits a copy of the stored set and changes a field only when the
// user changes its control: a value the lists do not hold, and option bits
// the dialog has no control for, are kept as they are. A name must be given
// and must be no other set's, so that every set stays known by its name.
class TDlgScanSet : public QDialog
{
    Q_OBJECT

public:
    // `index` is the position of the set to edit in the store's list, −1 for
    // a new one.
    TDlgScanSet(QWidget *parent, int index);

    // The set as OK stores it.
    const TScanSetInfo &ScanSet() const { return FScanSet; }

    QWidget *PanelParams = nullptr;
    QLabel *LabelScanSetName = nullptr;
    QLineEdit *edtScanSetName = nullptr;
    QLabel *LabelScanType = nullptr;
    QComboBox *cmbScanType = nullptr;
    QLabel *LabelWrap = nullptr;
    QComboBox *cmbWrap = nullptr;
    QLabel *LabelScanLines = nullptr;
    QComboBox *cmbScanLines = nullptr;
    QLabel *LabelWinding = nullptr;
    QComboBox *cmbWinding = nullptr;
    QLabel *LabelMirror = nullptr;
    QComboBox *cmbMirror = nullptr;
    QLabel *LabelSecondaryWind = nullptr;
    QComboBox *cmbSecondaryWind = nullptr;
    QLabel *LabelDataPolarity = nullptr;
    QComboBox *cmbDataPolarity = nullptr;
    QLabel *LabelStr = nullptr;
    QComboBox *cmbStr = nullptr;
    QCheckBox *chkJiaoTi = nullptr;
    QLabel *LabelDecoding = nullptr;
    QComboBox *cmbDecoding = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    // A list whose positions stand for values of a field.
    struct ValueList
    {
        QComboBox *list;
        QList<std::int32_t> values;
        std::int32_t TScanSetInfo::*field;
    };
    // A list of two positions that clears or sets one bit of BitControl.
    struct FlagList
    {
        QComboBox *list;
        std::int32_t bit;
    };

    void buildControls();
    void showScanSet();
    void btnOKClick();
    QString nameRefusal(const QString &name) const;
    void warn(const QString &text);

    int FIndex;
    TScanSetInfo FScanSet;
    QList<ValueList> FValueLists;
    QList<FlagList> FFlagLists;
};

// Adds, modifies or deletes a scan set of the settings store (SaveScanSetInfo);
// a store that cannot be written is reported in a warning owned by `owner`.
// False when nothing was stored.
bool SaveScanSet(QWidget *owner, const TScanSetInfo &scanSet, int index, int mode);
