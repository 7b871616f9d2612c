#pragma once

#include <memory>

class QWidget;
class TDlgProtocolBase;
class TMonitorInfo;

// The single-command dialogs the main window opens for the selected sign.
enum class CardCommandDialog {
    SetDateTime, // TDlgProtocolSetDateTime
    SetLight,    // TDlgProtocolSetLight
    QueryModel,  // TDlgProtocolQueryModel
    OnOff,       // TDlgProtocolOnOff
};

// A new dialog of that kind, not yet handed a sign.
std::unique_ptr<TDlgProtocolBase> MakeCardCommandDialog(CardCommandDialog kind, QWidget *owner);

// Makes the dialog, hands it the sign, centres it on `owner`, shows it
// modally and frees it; returns the dialog's result.
int ShowCardCommandDialog(QWidget *owner, CardCommandDialog kind, TMonitorInfo &monitor);
