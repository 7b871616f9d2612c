#pragma once

#include "LayoutCancellation.h"
#include "PreviewPages.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The preview's seam for tests: a hook called on the worker before each page.
class TPreviewPagesTestPeer
{
public:
    static void SetBeforePageHook(std::function<void(int pageNo)> hook)
    {
        TPreviewPages::SetBeforePageHook(std::move(hook));
    }
};

// Tests of the preview's layouts on worker threads (the program and window
// suites).
namespace TestSupport {

// Holds every layout of the preview before it hands over page `page` until
// released or cancelled. What the workers call stays valid after the hold is
// gone: a cancelled layout may still be on its way out.
class LayoutHold
{
public:
    explicit LayoutHold(int page) : m_state(std::make_shared<State>())
    {
        TPreviewPagesTestPeer::SetBeforePageHook([state = m_state, page](int pageNo) {
            std::unique_lock lock(state->mutex);
            ++state->pagesReached;
            if (pageNo < page)
                return;
            ++state->waiting;
            // A cancelled layout leaves the hold as it leaves a layout: the
            // window that cancelled it may be waiting for its worker.
            bool cancelled = false;
            while (!state->changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return state->released; })) {
                cancelled = LayoutCancellation::Requested();
                if (cancelled)
                    break;
            }
            --state->waiting;
            lock.unlock();
            if (cancelled)
                LayoutCancellation::Check();
        });
    }
    ~LayoutHold()
    {
        release();
        TPreviewPagesTestPeer::SetBeforePageHook({});
    }

    // Pages that layouts came to hand over, held or not, since the hold began.
    int pagesReached() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->pagesReached;
    }

    // A layout waits in the hold now.
    bool holding() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->waiting > 0;
    }

    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int pagesReached = 0;
        int waiting = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace TestSupport
