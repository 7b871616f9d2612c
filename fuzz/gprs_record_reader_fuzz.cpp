// Fuzz target of the GPRS client's record reader. The bytes are the stream
// from the data-centre server; the reader must hand out exactly its records
// of 1528 bytes, in order, however the stream is cut into arrivals, and when
// a login answer is awaited, take the first answer out and keep the records
// before it, or give the login up once more records came before it than are
// kept. The program's reading of each record must stay inside it: a
// data length above the data area is refused, never read.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the comm suite.

#include "GprsRecordReader.h"
#include "QvError.h"
#include "uGprsHelper.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "GPRS record reader: %s\n", what);
        std::abort();
    }
}

std::vector<GprsMessage> recordsIn(const std::uint8_t *data, std::size_t size)
{
    std::vector<GprsMessage> records(size / sizeof(GprsMessage));
    if (!records.empty())
        std::memcpy(records.data(), data, records.size() * sizeof(GprsMessage));
    return records;
}

bool sameRecords(const std::vector<GprsMessage> &a, const std::vector<GprsMessage> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(GprsMessage)) == 0);
}

struct Reading
{
    std::vector<GprsMessage> records;
    GprsRecordReader::LoginAnswer answer = GprsRecordReader::laNone;
    std::size_t pending = 0;
};

// Feeds the stream in arrivals of `step` bytes, taking what is complete after
// each; with `awaitLogin`, nothing is taken until the login answer came.
Reading readInArrivals(const std::uint8_t *data, std::size_t size, std::size_t step, bool awaitLogin)
{
    Reading reading;
    GprsRecordReader reader;
    for (std::size_t at = 0; at < size; at += step) {
        reader.append(reinterpret_cast<const char *>(data) + at, std::min(step, size - at));
        if (awaitLogin && reading.answer == GprsRecordReader::laNone) {
            reading.answer = reader.takeLoginAnswer();
            if (reading.answer == GprsRecordReader::laFlooded)
                return reading;
            if (reading.answer == GprsRecordReader::laNone)
                continue;
        }
        GprsMessage record;
        while (reader.next(record))
            reading.records.push_back(record);
    }
    reading.pending = reader.pendingBytes();
    return reading;
}

// The records a login leaves for receive: all but the first answer.
Reading expectedAfterLogin(const std::vector<GprsMessage> &records, std::size_t pending)
{
    Reading expected;
    expected.pending = pending;
    std::size_t before = 0;
    for (const GprsMessage &record : records) {
        if (expected.answer == GprsRecordReader::laNone && record.MessageType != GprsClient::mtLoginReply
            && ++before > GprsRecordReader::MaxKeptRecords) {
            // The login fails: nothing is taken for receive.
            expected.answer = GprsRecordReader::laFlooded;
            expected.records.clear();
            return expected;
        }
        if (expected.answer == GprsRecordReader::laNone && record.MessageType == GprsClient::mtLoginReply) {
            expected.answer = record.Data[0] == 0 ? GprsRecordReader::laAccepted : GprsRecordReader::laRefused;
            continue;
        }
        expected.records.push_back(record);
    }
    // Without an answer the login gives up, and nothing was taken for receive.
    if (expected.answer == GprsRecordReader::laNone)
        expected.records.clear();
    return expected;
}

void checkProgramReading(const GprsMessage &record)
{
    const QByteArray id = GprsHelper2::TerminalIdOf(record);
    require(id.size() <= GprsHelper2::TerminalIdSize, "a terminal id longer than its field");
    require(std::memcmp(id.constData(), record.TerminalId, std::size_t(id.size())) == 0, "a terminal id not the field's");
    try {
        const QByteArray data = GprsHelper2::MessageData(record);
        require(record.DataLength <= GprsHelper2::DataSize, "data read past the data area");
        require(data.size() == record.DataLength, "data not of the record's length");
        require(std::memcmp(data.constData(), record.Data, std::size_t(data.size())) == 0, "data not the record's");
    } catch (const QvError &) {
        require(record.DataLength > GprsHelper2::DataSize, "a record that fits was refused");
    }
}

} // namespace

// Named so that the seed-corpus tests can link several fuzz targets into one
// test program; the libFuzzer entry point below exists only in fuzz builds.
int fuzzGprsRecordReader(const std::uint8_t *data, std::size_t size)
{
    const std::vector<GprsMessage> records = recordsIn(data, size);
    const std::size_t pending = size % sizeof(GprsMessage);
    const Reading afterLogin = expectedAfterLogin(records, pending);
    const std::size_t steps[] = {1, 7, sizeof(GprsMessage) - 1, sizeof(GprsMessage), sizeof(GprsMessage) + 1,
                                 std::max<std::size_t>(size, 1)};
    for (std::size_t step : steps) {
        const Reading plain = readInArrivals(data, size, step, false);
        require(sameRecords(plain.records, records), "records not as they came");
        require(plain.pending == pending, "bytes of a record lost or invented");

        const Reading login = readInArrivals(data, size, step, true);
        require(login.answer == afterLogin.answer, "the login answer misread");
        require(sameRecords(login.records, afterLogin.records), "records around the login answer lost or reordered");
        if (login.answer != GprsRecordReader::laFlooded)
            require(login.pending == pending, "bytes of a record lost or invented around the login");
    }
    for (const GprsMessage &record : records)
        checkProgramReading(record);
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzGprsRecordReader(data, size);
}
#endif
