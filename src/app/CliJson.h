#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>

class QTextStream;
class TMonitorInfo;

// What one display's command came to, as a script reads it with --json.
// The keys and codes never depend on the chosen language; the message does.
struct CliOutcome
{
    QString display;
    // The display's 1-based number in the project.
    int number = 0;
    bool ok = false;
    // A code from CliErrors; empty when ok.
    QString error;
    // What the user reads: why it failed, or how it ended.
    QString message;
    // The most sendings any frame of the exchange needed; 0 when nothing was sent.
    int tries = 0;
    double seconds = 0;
    // What the command adds of its own: the card's facts, the check's findings.
    QJsonObject details;
};

// The codes of "error".
namespace CliErrors {
inline constexpr const char *Refused = "refused";
inline constexpr const char *EmptyRegions = "empty-regions";
inline constexpr const char *CardBusy = "card-busy";
inline constexpr const char *NoReply = "no-reply";
inline constexpr const char *ConnectionFailed = "connection-failed";
inline constexpr const char *TerminalUnavailable = "terminal-unavailable";
inline constexpr const char *CardRefused = "card-refused";
inline constexpr const char *TooLarge = "too-large";
inline constexpr const char *Cancelled = "cancelled";
inline constexpr const char *FolderGone = "folder-gone";
inline constexpr const char *Failed = "failed";

// The code of an exchange that ended with `status` (a ResultCode, or the
// card's own failure status).
QString ofExchange(std::uint8_t status);
} // namespace CliErrors

namespace CliJson {

QJsonObject object(const CliOutcome &outcome);
// One object for a single display, an array for a call that named several.
void print(const QList<CliOutcome> &outcomes, bool asArray, QTextStream &out);

// What the card told of itself in reply to the card query, and, when
// `displayQueried`, to the display query.
QJsonObject cardFacts(const TMonitorInfo &sign, bool displayQueried);

} // namespace CliJson
