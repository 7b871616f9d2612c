#pragma once

#include "PreviewPages.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// Tests of the preview's layouts on worker threads (the program and window
// suites).
namespace TestSupport {

// Holds every layout of the preview before it hands over page `page` until
// released. What the workers call stays valid after the hold is gone: a
// cancelled layout may still be on its way out.
class LayoutHold
{
public:
    explicit LayoutHold(int page) : m_state(std::make_shared<State>())
    {
        TPreviewPages::SetBeforePageHook([state = m_state, page](int pageNo) {
            if (pageNo < page)
                return;
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~LayoutHold()
    {
        release();
        TPreviewPages::SetBeforePageHook({});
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
    };
    std::shared_ptr<State> m_state;
};

} // namespace TestSupport
