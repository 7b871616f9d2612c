#pragma once

#include "GprsClientAbi.h"

#include <cstddef>
#include <deque>
#include <vector>

// The records in the byte stream from the data-centre server: whole and in
// the order they came, however the bytes were cut into arrivals. While the
// answer to a login is awaited, the records that come before it are kept and
// handed out first afterwards. A record is handed out as it came; what its
// fields hold is for the caller to judge.
class GprsRecordReader
{
public:
    // What the login's answer said; laFlooded when more records came before
    // it than are kept.
    enum LoginAnswer { laFlooded = -2, laNone = -1, laAccepted = 0, laRefused = 1 };

    // Records kept while the login's answer is awaited. A server that sends
    // without end would otherwise fill memory until the login's time is up.
    static constexpr std::size_t MaxKeptRecords = 64;

    void append(const char *bytes, std::size_t count);
    // The next record: the kept ones first. False while none is complete.
    bool next(GprsMessage &message);
    // The first login answer among the complete records; those before it are
    // kept for next(). laNone while it has not come; laFlooded once more
    // than MaxKeptRecords came before it (the login has failed then).
    LoginAnswer takeLoginAnswer();
    // Bytes of a record that is not complete yet.
    std::size_t pendingBytes() const { return m_arrived.size() - m_start; }

private:
    bool takeArrived(GprsMessage &message);

    std::vector<char> m_arrived;
    // Where the first record not yet taken begins in m_arrived.
    std::size_t m_start = 0;
    std::deque<GprsMessage> m_kept;
};
