#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

// Qt's event loop must never see an exception: one that leaves a slot ends
// the program, and the unsaved project with it. Every slot that starts work
// (a build, a send, an export, an import, a save, a command, a preview)
// runs behind Guarded, which tells the user what went wrong instead.
namespace SlotEdge {

// Tells the user `reason`, the text of what a slot raised.
using Report = std::function<void(const QString &reason)>;

// Logs the exception being handled and hands its text (DescribeCurrentException)
// to `report`; a report that raises in turn is only logged. Call it only
// inside a catch block.
void ReportCurrentException(const Report &report) noexcept;

// A warning box over `owner` titled with its window's title; only the log
// once `owner` is gone.
Report WarningOver(QWidget *owner);

// `work` fit for a connection: it takes as many of the signal's arguments as
// `work` takes, and whatever it raises goes to `report`.
template <typename Work>
    requires(!std::is_member_function_pointer_v<Work>)
auto Guarded(Report report, Work work)
{
    return [report = std::move(report), work = std::move(work)](auto &&...args) mutable noexcept -> void
               requires std::invocable<Work &, decltype(args)...>
    {
        try {
            std::invoke(work, std::forward<decltype(args)>(args)...);
        } catch (...) {
            ReportCurrentException(report);
        }
    };
}

// The same, told in a warning box over `owner`.
template <typename Work>
    requires(!std::is_member_function_pointer_v<Work>)
auto Guarded(QWidget *owner, Work work)
{
    return Guarded(WarningOver(owner), std::move(work));
}

// A member function of a window as a guarded slot, told in a box over the window.
template <typename Window, typename Method>
    requires std::is_member_function_pointer_v<Method>
auto Guarded(Window *window, Method method)
{
    return Guarded(WarningOver(window), std::bind_front(method, window));
}

} // namespace SlotEdge
