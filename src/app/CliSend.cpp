#include "CliSend.h"

#include "CliCheck.h"
#include "CliCommands.h"
#include "CliJson.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "DisplayChecks.h"
#include "DisplaySender.h"
#include "MessageText.h"
#include "QvError.h"
#include "RCFBinaryFile.h"
#include "SharedLock.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Cards talked to at once. Each worker builds its display's card files just
// before sending them, so memory grows with the cards at work, not with the
// fleet; eight cards of a depot go in the time of one.
constexpr int MaxCardsAtOnce = 16;

// Where the text of the whole fleet is drawn (the checks read documents, the
// builds lay them out): on the calling thread. Qt keeps the faces of a font
// per thread, and loading them again on every worker cost more than the
// drawing. Memory stays with the workers: each asks for its display's files
// only when its card is ready for them, and keeps them until they are sent.
class DrawingThread
{
public:
    explicit DrawingThread(int workers) : m_workers(workers) {}

    // Runs `task` on the drawing thread, returning once it ran; raises what it raised.
    void run(const std::function<void()> &task)
    {
        if (std::this_thread::get_id() == m_owner) {
            task();
            return;
        }
        std::packaged_task<void()> job(task);
        std::future<void> done = job.get_future();
        {
            std::lock_guard lock(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        done.get();
    }

    void workerEnded()
    {
        {
            std::lock_guard lock(m_lock);
            --m_workers;
        }
        m_wake.notify_one();
    }

    // Runs the workers' tasks until every worker has ended.
    void serve()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_workers == 0; });
            if (m_jobs.empty())
                return;
            std::packaged_task<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    int m_workers;
};

// Standard error shared by the workers: whole lines, each naming its display
// when several go at once.
class Report
{
public:
    Report(QTextStream &err, bool named) : m_err(err), m_named(named) {}

    void line(const QString &display, const QString &text)
    {
        std::lock_guard lock(m_lock);
        if (m_named)
            m_err << display << ": ";
        m_err << text << Qt::endl;
    }
    bool named() const { return m_named; }

private:
    std::mutex m_lock;
    QTextStream &m_err;
    const bool m_named;
};

// One line a step; of the packets, one line each time the percentage of
// the file reaches another tenth. The outcome keeps the last step told (why
// the send ended) and the most tries a frame needed.
DisplaySender::Callbacks sendReports(TLedFactory &display, Report &report, CliOutcome &outcome,
                                     DrawingThread &drawing)
{
    const QString name = outcome.display;
    auto lastTenth = std::make_shared<int>(-1);
    DisplaySender::Callbacks callbacks;
    callbacks.Status = [&report, &outcome, name, lastTenth](const QString &text) {
        *lastTenth = -1;
        outcome.message = text;
        report.line(name, text);
    };
    callbacks.Progress = [&report, name, lastTenth](int done, int count, int) {
        const int tenth = count > 0 ? done * 10 / count : 10;
        if (tenth == *lastTenth)
            return;
        *lastTenth = tenth;
        report.line(name, MessageText("Comm.ProgressPrompt", "进度比例：") + QString::number(tenth * 10)
                              + QLatin1Char('%'));
    };
    // As the send window does: the content is built in the word order of the
    // card's model, read from the display's sign.
    callbacks.CardFactsRead = [&display](const TControlCardInfo &facts) {
        display.MonitorInfo().ControlCardInfo().Assign(facts);
    };
    callbacks.BackgroundsLeftOut = [&report, name](const QStringList &programs) {
        report.line(name, DisplayChecks::BackgroundsLeftOutText(programs));
    };
    callbacks.ScreenStateChanged = [&display](std::uint8_t state) {
        display.MonitorInfo().DisplayInfo().SetScreenState(state);
    };
    callbacks.Attempt = [&report, &outcome, name](const SendAttempt &attempt) {
        outcome.tries = std::max(outcome.tries, attempt.Attempt);
        if (attempt.Attempt > 1)
            report.line(name, MessageText("Comm.SendRetry", "控制卡没有回应，第%d次尝试（共%d次）。",
                                          {attempt.Attempt, attempt.Attempts}));
    };
    callbacks.BuildContent = [&drawing](TLedFactory &built) {
        std::unique_ptr<RCFBinaryFile> files;
        drawing.run([&] { files = std::make_unique<RCFBinaryFile>(built, BuildContext::CardWordOrder); });
        return files;
    };
    return callbacks;
}

QString errorOf(const DisplaySender &send)
{
    switch (send.End()) {
    case DisplaySender::Ending::CardBusy:
        return QString::fromLatin1(CliErrors::CardBusy);
    case DisplaySender::Ending::ExchangeFailed:
        return CliErrors::ofExchange(send.FailedStatus());
    case DisplaySender::Ending::TooLarge:
        return QString::fromLatin1(CliErrors::TooLarge);
    case DisplaySender::Ending::Cancelled:
        return QString::fromLatin1(CliErrors::Cancelled);
    case DisplaySender::Ending::NotRun:
    case DisplaySender::Ending::Sent:
    case DisplaySender::Ending::Error:
        break;
    }
    return QString::fromLatin1(CliErrors::Failed);
}

// The checks, then the send; never raises (it runs on a worker).
CliOutcome sendDisplay(TLedFactory &display, int number, Report &report, DrawingThread &drawing)
{
    QElapsedTimer clock;
    clock.start();
    CliOutcome outcome;
    outcome.display = display.MonitorInfo().Name();
    outcome.number = number;
    try {
        drawing.run([&] { outcome = CliCheck::Verdict(display, number); });
        outcome.details = {};
        if (!outcome.ok) {
            report.line(outcome.display, outcome.message);
        } else {
            // Made and ended where the model lives: a sign, even a working
            // copy, sets the process-wide colour filter of the previews.
            std::unique_ptr<DisplaySender> send;
            drawing.run([&] { send = std::make_unique<DisplaySender>(display, sendReports(display, report, outcome, drawing)); });
            outcome.ok = send->Run();
            if (!outcome.ok)
                outcome.error = errorOf(*send);
            drawing.run([&] { send.reset(); });
        }
    } catch (...) {
        outcome.ok = false;
        outcome.error = QString::fromLatin1(CliErrors::Failed);
        outcome.message = DescribeCurrentException();
        report.line(outcome.display, outcome.message);
    }
    outcome.seconds = clock.elapsed() / 1000.0;
    return outcome;
}

// The displays by the card they reach: those of one card go one after the
// other (CardLock would make them wait anyway, each holding a worker).
QList<QList<int>> byCard(const QList<TLedFactory *> &displays)
{
    QList<QList<int>> groups;
    QHash<QString, qsizetype> groupOfCard;
    for (int i = 0; i < displays.size(); ++i) {
        const QString card = CardLock(displays.at(i)->MonitorInfo().CommunicationParameter()).FileName();
        if (card.isEmpty()) {
            groups.append(QList<int>{i});
            continue;
        }
        const auto found = groupOfCard.constFind(card);
        if (found != groupOfCard.constEnd()) {
            groups[*found].append(i);
            continue;
        }
        groupOfCard.insert(card, groups.size());
        groups.append(QList<int>{i});
    }
    return groups;
}

class Fleet
{
public:
    Fleet(CliSession &session, const QList<TLedFactory *> &displays, Report &report)
        : m_session(session), m_displays(displays), m_report(report), m_outcomes(std::size_t(displays.size()))
    {
    }

    QList<CliOutcome> send()
    {
        const QList<QList<int>> groups = byCard(m_displays);
        if (groups.size() == 1) {
            DrawingThread here(0);
            sendGroups(groups, here);
            return outcomes();
        }
        const int count = std::min<int>(int(groups.size()), MaxCardsAtOnce);
        DrawingThread drawing(count);
        std::vector<std::jthread> workers;
        for (int i = 0; i < count; ++i) {
            workers.emplace_back([this, &groups, &drawing] {
                sendGroups(groups, drawing);
                drawing.workerEnded();
            });
        }
        drawing.serve();
        workers.clear();
        return outcomes();
    }

private:
    QList<CliOutcome> outcomes() const { return QList<CliOutcome>(m_outcomes.begin(), m_outcomes.end()); }

    // Takes the next card's displays until none is left.
    void sendGroups(const QList<QList<int>> &groups, DrawingThread &drawing)
    {
        for (int group = m_next++; group < groups.size(); group = m_next++) {
            for (const int index : groups.at(group))
                sendOne(index, drawing);
        }
    }

    void sendOne(int index, DrawingThread &drawing)
    {
        TLedFactory &display = *m_displays.at(index);
        CliOutcome outcome = sendDisplay(display, m_session.DisplayNumber(display), m_report, drawing);
        if (m_report.named()) {
            m_report.line(outcome.display,
                          outcome.ok ? MessageText("Comm.CliFleetSent", "显示屏“%s”已发送。", {outcome.display})
                                     : MessageText("Comm.CliFleetNotSent", "显示屏“%s”没有发送。", {outcome.display}));
        }
        m_outcomes[std::size_t(index)] = std::move(outcome);
    }

    CliSession &m_session;
    const QList<TLedFactory *> &m_displays;
    Report &m_report;
    // Each worker writes only the places of its own displays.
    std::vector<CliOutcome> m_outcomes;
    std::atomic<int> m_next{0};
};

// The displays not sent, each named with why, after every result.
void tellFailures(const QList<CliOutcome> &outcomes, QTextStream &err)
{
    QStringList failed;
    for (const CliOutcome &outcome : outcomes) {
        if (!outcome.ok)
            failed.append(QStringLiteral("  %1. %2: %3").arg(outcome.number).arg(outcome.display, outcome.message));
    }
    if (failed.isEmpty())
        return;
    err << MessageText("Comm.CliFleetFailures", "%d个显示屏中有%d个没有发送：", {int(outcomes.size()), int(failed.size())})
        << '\n'
        << failed.join(QLatin1Char('\n')) << Qt::endl;
}

} // namespace

namespace CliSend {

int Run(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    session.LoadProject(options.project);
    const QList<TLedFactory *> displays = session.Displays(options.displays, options.allDisplays);
    const bool several = options.allDisplays || displays.size() > 1;
    Report report(err, several);
    const QList<CliOutcome> outcomes = Fleet(session, displays, report).send();
    if (several)
        tellFailures(outcomes, err);
    if (options.json)
        CliJson::print(outcomes, several, out);
    const bool allSent = std::all_of(outcomes.begin(), outcomes.end(), [](const CliOutcome &o) { return o.ok; });
    return allSent ? CliExit::Success : CliExit::Failed;
}

} // namespace CliSend
