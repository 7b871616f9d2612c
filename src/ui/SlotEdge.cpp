#include "SlotEdge.h"

#include "MessageText.h"
#include "UiServices.h"
#include "uLogHandler.h"

#include <QPointer>
#include <QWidget>

namespace SlotEdge {

void ReportCurrentException(const Report &report) noexcept
{
    try {
        const QString reason = DescribeCurrentException();
        TLogHandler::Log(QStringLiteral("Stopped at a window's edge: ") + reason);
        if (report)
            report(reason);
    } catch (...) {
        // Even telling failed (no memory left for a box): the window goes on.
    }
}

Report WarningOver(QWidget *owner)
{
    return [owner = QPointer<QWidget>(owner)](const QString &reason) {
        if (owner)
            UiServices::instance().showMessage(owner, UiServices::Icon::Warning, reason, owner->window()->windowTitle());
    };
}

} // namespace SlotEdge
