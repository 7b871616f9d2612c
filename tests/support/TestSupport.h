#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <functional>
#include <ostream>
#include <source_location>
#include <string>

// Failed checks show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace TestSupport {

// The one font that pixel-comparing tests draw with. Unifont covers Latin and
// Chinese on a 16-pixel grid; the call fails the test when fontconfig handed
// back another family, because every expected pixel would then be wrong.
inline constexpr const char *PinnedFamily = "Unifont";
QFont pinnedFont(int pixelSize = 16);
void expectPinnedFontAvailable();

// Folders the build provides: the program folder (with Languages/, config/, …)
// and the source tree (for fixtures).
QString appDir();
QString sourceDir();
// Copies the language files of the build into <rootFolder>/Languages, so a
// test can load them without the risk of writing the shipped list; false when
// a file could not be copied.
bool copyShippedLanguages(const QString &rootFolder);

// A whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes a whole file; fails the test when it cannot be opened.
void writeFile(const QString &path, const QByteArray &bytes);

// Makes a FIFO (a named pipe) at `path`: opening it to read waits for a
// writer, so a loader that does not refuse it hangs. False when it could not
// be made.
bool makeFifo(const QString &path);

// "CF D4 CA BE" → bytes; blanks are ignored.
QByteArray hex(const char *text);

// Runs `check` on every file of a fuzz target's seed corpus, so that each
// test run checks the seeds; fails the test when the folder holds fewer than
// `minimum` seeds (the corpus is missing) or a seed cannot be read.
void forEachCorpusSeed(const QString &folder, int minimum, const std::function<void(const QByteArray &)> &check);

// The message of the QvError that `action` raises; empty when it raises none.
QString errorOf(const std::function<void()> &action);

// How long a test waits for another thread's progress or a queued event
// before it gives up. A wait ends as soon as its condition holds, so the
// limit costs nothing when the code works; it is long because CI runs on two
// loaded cores under the sanitizers, many times slower than a desk.
inline constexpr int PatientWaitMs = 60000;

// A bound as a failure tells it: "0.2 s", "60 s".
std::string secondsText(int milliseconds);

// The one wait of the tests. Polls until `condition` holds, running the
// calling thread's events between looks; true as soon as it does. When it
// still does not hold after `limitMs`, the test fails there, saying that it
// waited for `what` ("the reply to the query"), and the result is false, so
// that a caller can stop. Only to wait for progress, never to measure time.
bool waitUntil(const std::string &what, const std::function<bool()> &condition, int limitMs = PatientWaitMs,
               std::source_location where = std::source_location::current());

// For what must not happen: runs the calling thread's events for `forMs`
// and says whether `condition` stayed false all that time.
bool staysFalse(const std::function<bool()> &condition, int forMs);

} // namespace TestSupport
