// Fuzz target of the frame reader. The bytes are one stream from a card; the
// reader must reach the same first verdict however the stream is cut into
// arrivals, and an accepted frame must be one the writer would produce.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the comm suite.

#include "BufferManager.h"
#include "FrameParser.h"
#include "uBinaryProtocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "frame reader: %s\n", what);
        std::abort();
    }
}

struct Verdict
{
    FrameParser::Outcome outcome = FrameParser::Outcome::NeedMoreBytes;
    TProtocolResult result;
};

// Feeds the stream in arrivals of `step` bytes until the first verdict.
Verdict readInArrivals(const QByteArray &stream, qsizetype step)
{
    Verdict verdict;
    verdict.result.Status = rcNoReply;
    FrameParser parser;
    for (qsizetype at = 0; at < stream.size(); at += step) {
        verdict.outcome = parser.parseFrames(stream.mid(at, step), verdict.result);
        if (verdict.outcome != FrameParser::Outcome::NeedMoreBytes) {
            require(parser.pendingBytes().isEmpty(), "bytes kept after a verdict");
            break;
        }
    }
    return verdict;
}

bool sameVerdict(const Verdict &a, const Verdict &b)
{
    return a.outcome == b.outcome && a.result.Status == b.result.Status && a.result.ReplyCode == b.result.ReplyCode
        && a.result.Payload == b.result.Payload;
}

void checkAccepted(const Verdict &verdict, const QByteArray &stream)
{
    const TProtocolResult &result = verdict.result;
    require(result.Status == rcSuccess, "accepted without success");
    require(IsValidCommandCode(result.ReplyCode), "accepted an invalid code");
    require(result.Payload.size() <= Frame::MaxPayloadLength, "payload longer than the length field allows");
    BinaryProtocol rewritten(result.ReplyCode, result.Payload); // a reply has the group server's addresses
    const auto frame = rewritten.ToBuffer();
    require(stream.contains(BufferManager::BufferToBytes(*frame)), "accepted bytes the writer would not write");
}

} // namespace

// Named so that the seed-corpus tests can link several fuzz targets into one
// test program; the libFuzzer entry point below exists only in fuzz builds.
int fuzzFrameReader(const std::uint8_t *data, std::size_t size)
{
    const QByteArray stream(reinterpret_cast<const char *>(data), qsizetype(size));
    const Verdict whole = readInArrivals(stream, qMax<qsizetype>(stream.size(), 1));
    const qsizetype steps[] = {1, 7, 24, 25};
    for (qsizetype step : steps)
        require(sameVerdict(whole, readInArrivals(stream, step)), "the verdict depends on how the bytes arrive");
    if (whole.outcome == FrameParser::Outcome::Accepted)
        checkAccepted(whole, stream);
    else
        require(whole.result.Status == rcNoReply && whole.result.Payload.isEmpty(), "a result changed without a reply");
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzFrameReader(data, size);
}
#endif
