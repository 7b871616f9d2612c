#include "PreviewPages.h"

#include "CallMailbox.h"
#include "LayoutCancellation.h"
#include "QvError.h"
#include "MessageText.h"
#include "SanitizerSync.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// Level 1: a page is mostly one colour, which the fastest level packs as well.
constexpr int CompressionLevel = 1;

std::mutex hookLock;
std::function<void(int)> beforePageHook;

// The workers of every region. One core is left to the window, and the pool
// is emptied before the application object goes: a maker draws with fonts,
// which go with it.
QThreadPool *workerPool = nullptr;

void stopWorkers()
{
    if (!workerPool)
        return;
    workerPool->waitForDone();
    delete workerPool;
    workerPool = nullptr;
}

QThreadPool &workers()
{
    if (!workerPool) {
        workerPool = new QThreadPool;
        workerPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        qAddPostRoutine(stopWorkers);
    }
    return *workerPool;
}

// Whether the caller runs the application's event loop, which delivers what
// the workers make.
bool onApplicationThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// What the worker and the owner share. The worker reads nothing else of the
// owner; the owner drops the job (receiver null) before it goes.
struct TPreviewPages::Job
{
    TPreviewPages *owner = nullptr; // used on the owner's thread only
    std::function<void(int)> beforePage;
    std::atomic<bool> cancelled{false};

    std::mutex lock;
    // Guarded by lock: where arrivals are announced (null: nobody listens),
    // and what arrived since the owner last looked.
    CallMailbox *receiver = nullptr;
    std::vector<PackedPage> delivered;
    int expected = -1;
    bool finished = false;
    QString error;
    bool announced = false;

    // Called with lock held: one announcement at a time; the owner takes
    // everything that arrived until it looks.
    void announce(const std::shared_ptr<Job> &self)
    {
        if (!receiver || announced)
            return;
        announced = true;
        receiver->Post([self] { self->owner->collect(self); });
    }
};

class TPreviewPages::JobSink : public Sink
{
public:
    explicit JobSink(std::shared_ptr<Job> job) : m_job(std::move(job)) {}

    void SetPageCount(int count) override
    {
        const std::lock_guard guard(m_job->lock);
        m_job->expected = count;
        m_job->announce(m_job);
    }

    void AddPage(const TLedBitmap &page) override
    {
        if (m_job->beforePage)
            m_job->beforePage(++m_pageNo);
        PackedPage packed = pack(page);
        const std::lock_guard guard(m_job->lock);
        m_job->delivered.push_back(std::move(packed));
        m_job->announce(m_job);
    }

    bool Cancelled() const override { return m_job->cancelled; }

private:
    std::shared_ptr<Job> m_job;
    int m_pageNo = 0;
};

TPreviewPages::TPreviewPages(std::function<void()> onProgress) : m_onProgress(std::move(onProgress))
{
}

TPreviewPages::~TPreviewPages()
{
    cancelJob();
}

void TPreviewPages::WaitForWorkers()
{
    if (!workerPool)
        return;
    workerPool->waitForDone();
    SanitizerSync::PoolTask::Joined();
}

void TPreviewPages::SetBeforePageHook(std::function<void(int pageNo)> hook)
{
    const std::lock_guard guard(hookLock);
    beforePageHook = std::move(hook);
}

void TPreviewPages::Start(PageMaker maker, const TPageSettings &settings, bool keepShown)
{
    cancelJob();
    m_stale = keepShown && !m_pages.empty();
    if (!m_stale)
        m_pages.clear();
    forgetLastMaker();
    m_settings = settings;
    m_inUse = true;
    m_running = true;

    auto job = std::make_shared<Job>();
    job->owner = this;
    {
        const std::lock_guard guard(hookLock);
        job->beforePage = beforePageHook;
    }
    m_job = job;
    if (!onApplicationThread()) {
        run(job, maker);
        collect(job);
        return;
    }
    job->receiver = &receiver();
    // Made whole before the hand-over is told to the race detector: what the
    // worker reads of it must be written before that point.
    std::function<void()> task = [job, maker = std::move(maker)]() mutable {
        const SanitizerSync::PoolTask inPool;
        run(job, maker);
        job.reset();
        maker = nullptr;
    };
    SanitizerSync::PoolTask::Handing();
    workers().start(std::move(task));
}

void TPreviewPages::Clear()
{
    cancelJob();
    m_pages.clear();
    m_stale = false;
    m_inUse = false;
    forgetLastMaker();
}

void TPreviewPages::forgetLastMaker()
{
    m_shownCurrent = false;
    m_expected = -1;
    m_error.clear();
}

TLedBitmap TPreviewPages::Page(int pageNo) const
{
    if (pageNo < 1 || pageNo > Count())
        return {};
    return unpack(m_pages[std::size_t(pageNo - 1)]);
}

TLedBitmap TPreviewPages::Show(int pageNo)
{
    m_shownCurrent = !m_stale && pageNo >= 1 && pageNo <= Count();
    return Page(pageNo);
}

bool TPreviewPages::ShownPageChanged(int pageNo) const
{
    return !m_shownCurrent && !m_stale && ((pageNo >= 1 && pageNo <= Count()) || !m_running);
}

TLayoutProgress TPreviewPages::Progress() const
{
    if (!m_inUse)
        return {};
    return {m_running, m_stale ? 0 : Count(), m_expected};
}

void TPreviewPages::run(const std::shared_ptr<Job> &job, const PageMaker &maker)
{
    QString error;
    if (!job->cancelled) {
        JobSink sink(job);
        const LayoutCancellation::Scope cancellable(job->cancelled);
        try {
            maker(sink);
        } catch (...) {
            error = DescribeCurrentException();
        }
    }
    const std::lock_guard guard(job->lock);
    job->error = error;
    job->finished = true;
    job->announce(job);
}

void TPreviewPages::cancelJob()
{
    if (m_job) {
        m_job->cancelled = true;
        const std::lock_guard guard(m_job->lock);
        m_job->receiver = nullptr;
    }
    m_job.reset();
    m_running = false;
}

void TPreviewPages::collect(const std::shared_ptr<Job> &job)
{
    // An announcement of a job cancelled since it was sent.
    if (job != m_job)
        return;
    std::vector<PackedPage> arrived;
    bool finished = false;
    {
        const std::lock_guard guard(job->lock);
        arrived.swap(job->delivered);
        m_expected = job->expected;
        finished = job->finished;
        if (finished)
            m_error = job->error;
        job->announced = false;
    }
    if (m_stale && (!arrived.empty() || finished)) {
        m_pages.clear();
        m_stale = false;
    }
    for (PackedPage &page : arrived)
        m_pages.push_back(std::move(page));
    if (finished) {
        m_job.reset();
        m_running = false;
    }
    if (m_onProgress)
        m_onProgress();
}

CallMailbox &TPreviewPages::receiver()
{
    if (!m_receiver)
        m_receiver = std::make_unique<CallMailbox>();
    return *m_receiver;
}

TPreviewPages::PackedPage TPreviewPages::pack(const TLedBitmap &page)
{
    const QImage &image = page.image();
    PackedPage packed{image.size(), image.format(), image.dotsPerMeterX(), image.dotsPerMeterY(), {}};
    if (!image.isNull())
        packed.pixels = qCompress(image.constBits(), int(image.sizeInBytes()), CompressionLevel);
    return packed;
}

TLedBitmap TPreviewPages::unpack(const PackedPage &page)
{
    if (page.pixels.isEmpty())
        return {};
    QImage image(page.size, page.format);
    const QByteArray pixels = qUncompress(page.pixels);
    if (image.isNull() || pixels.size() != image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), pixels.constData(), std::size_t(pixels.size()));
    image.setDotsPerMeterX(page.dotsPerMeterX);
    image.setDotsPerMeterY(page.dotsPerMeterY);
    return TLedBitmap(std::move(image));
}
