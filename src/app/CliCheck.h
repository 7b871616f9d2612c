#pragma once

#include "CliJson.h"

class CliSession;
class QTextStream;
class TLedFactory;
struct CliOptions;

namespace CliCheck {

// The checks the window makes before a send or an export, as one display's
// outcome: ok when the display may go. Where the window asks whether to
// leave empty regions out there is no one to ask: the answer is the
// question's default, No, and the regions are named. The details hold the
// findings ("refusal", "emptyRegions", "missingFiles", "notes"). Changes
// nothing, marks nothing.
CliOutcome Verdict(const TLedFactory &display, int number);

// Tells on standard error why the display may not go; true when it may.
bool Tell(const CliOutcome &verdict, QTextStream &err);

// quorvel-cli check: 0 when the display may go, 1 when it may not.
int Run(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err);

} // namespace CliCheck
