#pragma once

class CliSession;
class QTextStream;
struct CliOptions;

namespace CliSend {

// quorvel-cli send: each display named (or every one) to its card, after
// the window's checks. Displays on different cards go at once, those on one
// card one after another; each result is told as it ends. 0 when every
// display was sent, 1 when any was not (each one named).
int Run(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err);

} // namespace CliSend
