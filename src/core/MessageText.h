#pragma once

#include "QvError.h"

#include <QString>
#include <QVariantList>

// A general text of section "Messages" (keys "Comm.…") in the user's
// language, formatted with `args` (%s, %d); `defaultText` is the Chinese
// default, in UTF-8. Any thread.
QString MessageText(const char *key, const char *defaultText, const QVariantList &args = {});

// The same for a text of a window's section of the language files (named
// after its class: keys "Messages.…" and its controls' captions). The layers
// below the windows keep their texts in "Messages", each in a fragment of
// its own, and never read a window's section. Any thread.
QString SectionText(const char *section, const char *key, const char *defaultText, const QVariantList &args = {});

// A control's caption or hint in a window's section, as the file has it,
// blanks and all, the way the window's translation shows it. Any thread.
QString CaptionText(const char *section, const char *key, const char *defaultText);

// What the exception being handled says, in the user's language: a QvError's
// own message, "not enough memory" for std::bad_alloc, a std::exception's
// text, or that an unknown error happened. Call it only inside a catch
// block; every edge of a worker thread or a window catches everything
// (`catch (...)`) and tells the user this text. Any thread.
QString DescribeCurrentException();

// The error whose message is MessageText(key, defaultText, args): the one
// way to raise an error the user reads.
[[nodiscard]] QvError MessageError(const char *key, const char *defaultText, const QVariantList &args = {});

// The same error followed by what lay beneath it (a path, the reason a file
// or a tool gave): on a new line after ">>", as failures show it; nothing is
// added for an empty detail.
[[nodiscard]] QvError MessageError(const char *key, const char *defaultText, const QVariantList &args,
                                   const QString &detail);
