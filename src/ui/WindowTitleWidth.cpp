#include "WindowTitleWidth.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>

namespace {

// Sizes common to the usual window managers' title bars.
constexpr int IconSlot = 32;
constexpr int ButtonSlot = 40;
constexpr int EndMargin = 8;

int frameButtons(Qt::WindowFlags flags)
{
    int buttons = 0;
    for (const Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                        Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
        if (flags.testFlag(button))
            ++buttons;
    }
    return buttons;
}

// The room kept in a window's layout for its title; one a window, resized
// when the title changes.
class TitleRoom : public QSpacerItem
{
public:
    explicit TitleRoom(int width) : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum) {}
    void setWidth(int width) { changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum); }
};

TitleRoom *titleRoomOf(QLayout &layout)
{
    for (int i = 0; i < layout.count(); ++i) {
        if (auto *room = dynamic_cast<TitleRoom *>(layout.itemAt(i)))
            return room;
    }
    return nullptr;
}

} // namespace

int TitleBarWidth(const QWidget &window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const int title = QFontMetrics(font).horizontalAdvance(window.windowTitle());
    return title + IconSlot + frameButtons(window.windowFlags()) * ButtonSlot + 2 * EndMargin;
}

void WidenToTitle(QWidget &window)
{
    QLayout *layout = window.layout();
    if (!window.isWindow() || window.windowTitle().isEmpty() || !layout)
        return;
    const QMargins margins = layout->contentsMargins();
    const int width = TitleBarWidth(window) - margins.left() - margins.right();
    if (TitleRoom *room = titleRoomOf(*layout)) {
        room->setWidth(width);
        layout->invalidate();
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->addItem(new TitleRoom(width), grid->rowCount(), 0, 1, grid->columnCount());
    } else if (auto *column = qobject_cast<QVBoxLayout *>(layout)) {
        // Beside the other items of a row it would add to their width.
        column->addItem(new TitleRoom(width));
    }
}
