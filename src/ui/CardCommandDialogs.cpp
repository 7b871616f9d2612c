#include "CardCommandDialogs.h"

#include "DlgProtocolOnOff.h"
#include "DlgProtocolQueryModel.h"
#include "DlgProtocolSetDateTime.h"
#include "DlgProtocolSetLight.h"

std::unique_ptr<TDlgProtocolBase> MakeCardCommandDialog(CardCommandDialog kind, QWidget *owner)
{
    switch (kind) {
    case CardCommandDialog::SetDateTime: return std::make_unique<TDlgProtocolSetDateTime>(owner);
    case CardCommandDialog::SetLight: return std::make_unique<TDlgProtocolSetLight>(owner);
    case CardCommandDialog::QueryModel: return std::make_unique<TDlgProtocolQueryModel>(owner);
    case CardCommandDialog::OnOff: break;
    }
    return std::make_unique<TDlgProtocolOnOff>(owner);
}

int ShowCardCommandDialog(QWidget *owner, CardCommandDialog kind, TMonitorInfo &monitor)
{
    const std::unique_ptr<TDlgProtocolBase> dialog = MakeCardCommandDialog(kind, owner);
    dialog->Set(monitor);
    // A dialog that has not been placed is centred on its owner's window
    // when it is shown, frame included, and kept on the screen.
    return dialog->exec();
}
