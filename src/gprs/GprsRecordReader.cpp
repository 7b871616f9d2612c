/*
 * Cuts the byte stream into records: append adds bytes, takeArrived copies out the record at
 * m_start, and m_kept holds those passed over while looking for a login answer. There is no lock
 * here, so callers must take turns.
 */
#include "GprsRecordReader.h"

#include <cstring>

void GprsRecordReader::append(const char *bytes, std::size_t count)
{
    // What was taken goes only now, once for all the records of an arrival.
    m_arrived.erase(m_arrived.begin(), m_arrived.begin() + std::ptrdiff_t(m_start));
    m_start = 0;
    m_arrived.insert(m_arrived.end(), bytes, bytes + count);
}

bool GprsRecordReader::next(GprsMessage &message)
{
    if (!m_kept.empty()) {
        message = m_kept.front();
        m_kept.pop_front();
        return true;
    }
    return takeArrived(message);
}

GprsRecordReader::LoginAnswer GprsRecordReader::takeLoginAnswer()
{
    GprsMessage record;
    while (takeArrived(record)) {
        if (record.MessageType == GprsClient::mtLoginReply)
            return record.Data[0] == 0 ? laAccepted : laRefused;
        m_kept.push_back(record);
        // The 65th kept record ends the wait.
        if (m_kept.size() > MaxKeptRecords)
            return laFlooded;
    }
    return laNone;
}

bool GprsRecordReader::takeArrived(GprsMessage &message)
{
    // With 2000 bytes pending, one record is taken and 472 bytes stay.
    if (pendingBytes() < sizeof message)
        return false;
    std::memcpy(&message, m_arrived.data() + m_start, sizeof message);
    m_start += sizeof message;
    return true;
}
