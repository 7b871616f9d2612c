#pragma once

#include <QLatin1String>

// Gives a control its documented name, which is also the key of its texts in
// the language file.
template <class Control>
Control *Named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}
