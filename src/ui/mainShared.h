#pragma once

#include <QString>

// What the files of the main form's implementation share.
namespace MainFormDetail {

inline constexpr const char *FormSection = "TMainForm";

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace MainFormDetail
