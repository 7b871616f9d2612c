#pragma once

class QWidget;

// How wide a window must be for its title bar to show the whole title. The
// title bar is drawn by the window manager, so its room is estimated: the
// title in the application font made bold (as most window managers draw
// titles), a slot for the window icon, one slot for each frame button the
// window's flags ask for (close, minimise, maximise, help) and a margin at
// either end.
int TitleBarWidth(const QWidget &window);

// Keeps room in the column or grid layout of `window` for the title bar to show
// the title it has now (call again when the title changes); other windows
// are left as they are.
void WidenToTitle(QWidget &window);
