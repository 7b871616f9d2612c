#pragma once

#include "QvError.h"

// The class library's checked cast: `object` as a T, null for null; an object
// of another class raises the invalid-cast error.
template <typename T, typename Base>
T *ClassCast(Base *object)
{
    if (!object)
        return nullptr;
    if (auto *cast = dynamic_cast<T *>(object))
        return cast;
    throw QvError(QStringLiteral("Invalid class typecast"));
}
