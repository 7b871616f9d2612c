/*
 * Shared helpers for the test suites: the pinned font, the build's folders, small file operations,
 * and waits that keep Qt's events running. Both waits poll a condition through runEventsOnce();
 * waitUntil() also registers itself in WaitRecords while it runs, so that a hung test can be
 * explained from another thread. Helpers that return nothing report trouble with fatal assertions,
 * which leave the helper but not the test that called it.
 */
#include "TestSupport.h"

#include "LedText.h"
#include "QvError.h"
#include "WaitRecords.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include <sys/stat.h>

namespace TestSupport {

// Qt substitutes another family without an error when this one is missing, so pixel tests need
// expectPinnedFontAvailable() as well.
QFont pinnedFont(int pixelSize)
{
    QFont font(QString::fromLatin1(PinnedFamily));
    font.setPixelSize(pixelSize);
    LedText::prepareFont(font);
    return font;
}

void expectPinnedFontAvailable()
{
    const QString actual = LedText::actualFamily(pinnedFont());
    ASSERT_EQ(actual, QString::fromLatin1(PinnedFamily))
        << "The pinned test font is not installed (got " << actual.toStdString()
        << "); install fonts-unifont, pixel tests cannot run with another font.";
}

// The folders this build made and came from, compiled in so that every test
// finds its fixtures however ctest or a developer starts it.
QString appDir()
{
    return QString::fromLocal8Bit(QV_APP_DIR_BUILT);
}

QString sourceDir()
{
    return QString::fromLocal8Bit(QV_SOURCE_DIR_BUILT);
}

bool copyShippedLanguages(const QString &rootFolder)
{
    const QDir shipped(QDir(appDir()).filePath(QStringLiteral("Languages")));
    const QDir target(QDir(rootFolder).filePath(QStringLiteral("Languages")));
    if (!target.mkpath(QStringLiteral(".")))
        return false;
    // An empty source folder counts as a failure. QFile::copy does not overwrite, so a second copy
    // into the same root returns false, and copying stops at the first file that fails.
    const QStringList names = shipped.entryList(QDir::Files);
    return !names.isEmpty() && std::all_of(names.begin(), names.end(), [&](const QString &name) {
        return QFile::copy(shipped.filePath(name), target.filePath(name));
    });
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening for writing truncates an existing file, but does not create a missing parent folder.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

bool makeFifo(const QString &path)
{
    // Also fails when something already exists at the path.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void forEachCorpusSeed(const QString &folder, int minimum, const std::function<void(const QByteArray &)> &check)
{
    const QDir corpus(folder);
    // Sorted by name, so that the seeds run in the same order everywhere.
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), minimum) << "seed corpus missing in " << corpus.path().toStdString();
    for (const QString &seed : seeds) {
        // Adds the seed's name to failures raised inside `check`.
        SCOPED_TRACE(seed.toStdString());
        QFile file(corpus.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        check(file.readAll());
    }
}

QString errorOf(const std::function<void()> &action)
{
    // Other exception types pass through to the caller. A QvError with an empty message looks the
    // same as no error.
    try {
        action();
    } catch (const QvError &error) {
        return error.message();
    }
    return {};
}

std::string secondsText(int milliseconds)
{
    // Six significant digits are kept: 1500 gives "1.5 s", 1234567 gives "1234.57 s".
    return QString::number(milliseconds / 1000.0).toStdString() + " s";
}

namespace {

void runEventsOnce()
{
    // A wait may run inside a call that Qt's queue delivered (a test
    // answering a modal window). What was queued before that call, a
    // nested processEvents() leaves behind it on the glib dispatcher:
    // a reply that came while the window was shown would wait until
    // the wait for it gave up.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Keeps the polling from occupying a core that the awaited thread may need.
    QThread::msleep(1);
}

} // namespace

bool waitUntil(const std::string &what, const std::function<bool()> &condition, int limitMs, std::source_location where)
{
    // `where` is a default argument, so it names the caller's line. A path without a slash is kept
    // whole, because npos + 1 is 0.
    const std::string_view file = where.file_name();
    const WaitRecords::Scoped record(what + " (" + std::string(file.substr(file.find_last_of('/') + 1)) + ":"
                                     + std::to_string(where.line()) + ")");
    const QDeadlineTimer deadline(limitMs);
    // The condition is looked at before the deadline: one that already holds succeeds even with a
    // limit of 0, and without running events.
    while (!condition()) {
        if (deadline.hasExpired()) {
            ADD_FAILURE_AT(where.file_name(), int(where.line()))
                << "Waited " << secondsText(limitMs) << " for " << what << "; it did not come.";
            return false;
        }
        runEventsOnce();
    }
    return true;
}

bool staysFalse(const std::function<bool()> &condition, int forMs)
{
    const QDeadlineTimer deadline(forMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return false;
        runEventsOnce();
    }
    // One last look catches a change made by the final round of events; with `forMs` 0 it may be
    // the only look.
    return !condition();
}

} // namespace TestSupport
