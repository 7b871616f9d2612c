// Fuzz target of the RTF reader. Any bytes must read without a crash, a hang
// or a sanitizer report (or be refused as not RTF, or beyond its budget, which
// leaves the document empty); what was read must write
// as plain ASCII RTF that reads back to a document which writes the same RTF.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the program suite.

#include "QvError.h"
#include "RichTextBudget.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "RTF reader: %s\n", what);
        std::abort();
    }
}

} // namespace

// Named so that the seed-corpus test can link it into the program suite; the
// libFuzzer entry points below exist only in fuzz builds.
int fuzzRtfReader(const std::uint8_t *data, std::size_t size)
{
    QTextDocument document;
    try {
        RtfReader::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), document);
    } catch (const RichTextBudget::Exceeded &) {
        // Too tall, or its pictures too large together: refused whole.
        require(document.isEmpty(), "a document refused for its budget was not left empty");
        return 0;
    } catch (const QvError &) {
        return 0; // not RTF at all: refused with a message
    }
    const QByteArray written = RtfWriter::write(document);
    require(std::all_of(written.begin(), written.end(), [](char c) { return c >= 0x20 ? c < 0x7F : c == '\r' || c == '\n'; }),
            "the writer wrote more than plain ASCII");
    QTextDocument again;
    RtfReader::read(written, again);
    require(RtfWriter::write(again) == written, "a written document does not read back the same");
    return 0;
}

#ifdef QV_FUZZ_ENTRY
#include "FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzRtfReader(data, size);
}
#endif
