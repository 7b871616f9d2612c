#include "SanitizerSync.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace SanitizerSync {

void Release([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

void Acquire([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

void IgnoreAccessesBegin()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_begin();
#endif
}

void IgnoreAccessesEnd()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_end();
#endif
}

IgnoredAccesses::IgnoredAccesses()
{
    IgnoreAccessesBegin();
}

IgnoredAccesses::~IgnoredAccesses()
{
    IgnoreAccessesEnd();
}

} // namespace SanitizerSync
