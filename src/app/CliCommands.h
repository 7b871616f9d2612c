#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// quorvel-cli: the window's export, send, text edit and card commands for a
// script. `arguments` come without the program name; `appFolder` is the
// program's folder (config/, Languages/, Project/). What a command prints goes
// to `out`, its steps and every failure to `err`. Returns the exit status:
// 0 success, 1 the operation failed, 2 bad usage or bad input.
int RunCli(const QStringList &arguments, const QString &appFolder, QTextStream &out, QTextStream &err);

namespace CliExit {
inline constexpr int Success = 0;
inline constexpr int Failed = 1;
inline constexpr int BadInput = 2;
} // namespace CliExit
