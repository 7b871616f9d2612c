#pragma once

#include <QCursor>
#include <QGuiApplication>

// The cursor of the whole program while the object lives, put back however
// the scope ends: the wait cursor while the GUI thread works, the busy cursor
// while it waits for another thread and still takes input. Nested ones stack.
class ScopedOverrideCursor
{
public:
    explicit ScopedOverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~ScopedOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(ScopedOverrideCursor)
};
