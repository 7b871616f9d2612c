#pragma once

#include "MessageText.h"
#include "QvError.h"

#include <QList>
#include <QString>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>

namespace TestSupport {

// What an edge that catches everything must tell, for each kind of exception
// that may reach it: what it raises, and the text the user reads then (in
// the language of the moment the test runs).
struct RaisedException
{
    const char *name;
    std::function<void()> raise;
    std::function<QString()> told;
};

inline void PrintTo(const RaisedException &raised, std::ostream *os)
{
    *os << raised.name;
}

// Our own error, exhausted memory, a standard exception without a text and
// something that is no standard exception at all.
inline QList<RaisedException> raisedExceptions()
{
    return {
        {"OurError", [] { throw QvError(QStringLiteral("The card said no.")); },
         [] { return QStringLiteral("The card said no."); }},
        {"MemoryExhausted", [] { throw std::bad_alloc(); }, [] { return MessageText("Comm.OutOfMemory", "内存不足。"); }},
        {"StandardExceptionWithoutText", [] { throw std::runtime_error(""); },
         [] { return MessageText("Comm.UnknownError", "发生了未知错误。"); }},
        {"NoStandardException", [] { throw 42; }, [] { return MessageText("Comm.UnknownError", "发生了未知错误。"); }},
    };
}

} // namespace TestSupport
