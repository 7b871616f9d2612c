#pragma once

class CliSession;
struct CliOptions;
class QTextStream;

// quorvel-cli render: what a display's card will show, as PNG pictures in a
// folder, read back from the card files its USB export builds. Returns the
// exit status.
int RunRender(const CliOptions &options, CliSession &session, QTextStream &err);
