#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CallMailbox;

// What the pages of a layout depend on besides the content: a region that
// finds one of them changed has its pages made again.
struct TPageSettings
{
    QSize Size;
    std::uint8_t VertAlignment = 0;
    // A copy: the worker never reads the filter that the window changes.
    TColorFilter Filter;

    bool operator==(const TPageSettings &) const = default;
};

// How far the preview's pages of a region's content are made.
struct TLayoutProgress
{
    bool Running = false;
    // Pages made so far: the preview holds pages 1 … Ready.
    int Ready = 0;
    // The page count of the whole content once the layout knows it, else −1.
    int Expected = -1;
};

// The preview's pages of a long rich text, made on a worker thread the way a
// card-file build makes them and handed to the owner's thread as they are
// ready, so that laying out a text of any length never stops the window.
//
// A page maker runs on the worker with nothing but what it was given (its own
// makers and documents, a copy of the colour filter): it announces its page
// count, then hands over the pages in order, and stops early once it is
// cancelled. Starting another maker, Clear and the destructor cancel the one
// running without waiting for it; its pages are dropped, nothing it does
// afterwards reaches the owner, which may be gone, and its layout stops
// within a paragraph (see LayoutCancellation).
//
// Arrivals are reported by OnProgress on the owner's thread, from its event
// loop. The pages are kept compressed: a page is mostly the unlit colour, and
// a long text has hundreds of them.
//
// Off the application's thread (a tool, a build's worker) there is no window
// to keep going: the maker runs at once on the calling thread.
class TPreviewPages
{
public:
    // What a page maker sees of the pages it makes.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void SetPageCount(int count) = 0;
        virtual void AddPage(const TLedBitmap &page) = 0;
        // The maker stops making pages once this is true.
        virtual bool Cancelled() const = 0;
    };
    // Raises QvError when the pages cannot be made; the pages made before
    // the error stay.
    using PageMaker = std::function<void(Sink &sink)>;

    explicit TPreviewPages(std::function<void()> onProgress);
    ~TPreviewPages();
    TPreviewPages(const TPreviewPages &) = delete;
    TPreviewPages &operator=(const TPreviewPages &) = delete;

    // Cancels the maker running and starts `maker`, which makes the pages
    // for `settings`. With `keepShown` the pages held stay until the new
    // maker delivers its first page (an edit of the same text shows the old
    // pages meanwhile); else they go at once.
    void Start(PageMaker maker, const TPageSettings &settings, bool keepShown);
    // Cancels the maker running and drops every page.
    void Clear();

    // A maker was started since the last Clear: the content's pages are these.
    bool InUse() const { return m_inUse; }
    // The settings of the last maker started.
    const TPageSettings &MadeFor() const { return m_settings; }
    // A maker is at work (its last pages may still be on their way).
    bool Running() const { return m_running; }
    // Pages held, 1 … Count.
    int Count() const { return int(m_pages.size()); }
    // The page count that the maker running announced; −1 before it did.
    int Expected() const { return m_expected; }
    // Page `pageNo` (1-based); null outside 1 … Count.
    TLedBitmap Page(int pageNo) const;
    // Page `pageNo` for drawing: ShownPageChanged then tells from it.
    TLedBitmap Show(int pageNo);
    // What was last shown as page `pageNo` was no page of the maker at work
    // or last run (the page had not come, or was the maker before's), and
    // now it is there, or that maker ended without it.
    bool ShownPageChanged(int pageNo) const;
    // Page `pageNo` is still to come from the maker at work.
    bool Awaiting(int pageNo) const { return m_running && pageNo > Count(); }
    TLayoutProgress Progress() const;
    // The message of the error that ended the last maker; empty when none
    // did. It stays until the next Start.
    const QString &Error() const { return m_error; }

    // Returns once no worker runs a maker, cancelled ones included.
    static void WaitForWorkers();

private:
    // Tests hold a layout half-way through this seam.
    friend class TPreviewPagesTestPeer;
    // Called on the worker before each page is handed over. Read when a
    // maker starts.
    static void SetBeforePageHook(std::function<void(int pageNo)> hook);

    struct Job;
    // A page as its compressed pixels.
    struct PackedPage
    {
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        int dotsPerMeterX = 0;
        int dotsPerMeterY = 0;
        QByteArray pixels;
    };
    class JobSink;

    static PackedPage pack(const TLedBitmap &page);
    static TLedBitmap unpack(const PackedPage &page);
    static void run(const std::shared_ptr<Job> &job, const PageMaker &maker);
    void cancelJob();
    // What was known of the maker before: its count, its error, the page shown.
    void forgetLastMaker();
    void collect(const std::shared_ptr<Job> &job);
    CallMailbox &receiver();

    std::function<void()> m_onProgress;
    std::unique_ptr<CallMailbox> m_receiver;
    std::shared_ptr<Job> m_job;
    std::vector<PackedPage> m_pages;
    TPageSettings m_settings;
    // The pages held are the previous maker's, shown until the new ones come.
    bool m_stale = false;
    bool m_inUse = false;
    bool m_running = false;
    // The page last shown was one of the last maker's.
    bool m_shownCurrent = false;
    int m_expected = -1;
    QString m_error;
};
