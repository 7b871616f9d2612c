/*
 * Exercises the byte buffers handed out by BufferFactory, the copy helper
 * BufferManager::BufferToBytes and the little-endian word reader in BitConverter. A typical test
 * fills a buffer through bufferWith, which leaves the position behind the content, then calls Flip
 * or SetPosition to read or overwrite from an earlier point, and compares the stored bytes through
 * content. Position, size and capacity steer the checks: reads stop at the size, writes at the
 * capacity. Failures go through expectError, which compares the message text exactly, so a
 * reworded message breaks these tests even where the behaviour is unchanged.
 */
#include "BitConverter.h"
#include "BufferFactory.h"
#include "BufferManager.h"
#include "IBuffer.h"
#include "ShippedLanguage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <functional>

using TestSupport::hex;

namespace {

// Shared by reads, writes and index lookups that run out of range. Setting the position or the
// size out of bounds gives other texts, spelled out in PositionSizeAndCapacityAreChecked.
const QString RangeError = QStringLiteral("指定的相对位置或长度超出可用容量范围。");

// Runs `action` and checks that it raised exception type E with `message`.
template<typename E = QvError>
void expectError(const std::function<void()> &action, const QString &message)
{
    // An action that returns normally is recorded as a failure without leaving the test, so the
    // checks after it still run. The handler also takes types derived from E: with the default
    // QvError a more specific subclass passes too, so a test that cares about the exact kind must
    // name it. Other exceptions escape to the test framework.
    try {
        action();
        ADD_FAILURE() << "expected: " << message.toStdString();
    } catch (const E &e) {
        EXPECT_EQ(e.message(), message);
    }
}

// A buffer holding `content`, positioned after it.
std::unique_ptr<IBuffer> bufferWith(const QByteArray &content, int capacity = 256)
{
    auto buffer = BufferFactory::Allocate(capacity);
    // After the content come the start index in the source, whether to write a length prefix, and
    // the byte count. The write leaves the position at the end, so a caller that wants to read
    // must Flip or set the position first.
    buffer->PutBytes(content, 0, false, int(content.size()));
    return buffer;
}

QByteArray content(const IBuffer &buffer)
{
    // Takes the bytes from 0 up to Size, so a test can look at the content halfway through reading
    // or writing without moving the position.
    return BufferManager::BufferToBytes(buffer);
}

} // namespace

TEST(BufferFactory, RoundsSmallRequestsUpToASizeClass)
{
    // Requests up to 2048 are rounded up (257 gives 512, 1000 gives 1024), with 256 as the
    // smallest capacity; from 2049 on the capacity is exactly what was asked. The rows sit on both
    // sides of these limits.
    const struct { int requested, capacity; } cases[] = {
        {1, 256}, {10, 256}, {256, 256}, {257, 512}, {1000, 1024}, {2047, 2048}, {2048, 2048}, {2049, 2049}, {5000, 5000},
    };
    for (const auto &c : cases) {
        const auto buffer = BufferFactory::Allocate(c.requested);
        EXPECT_EQ(buffer->Capacity(), c.capacity) << c.requested;
        // GetArray is as long as the capacity, not the size, so this compares the whole storage of
        // a buffer whose content is still empty.
        EXPECT_EQ(buffer->GetArray(), QByteArray(c.capacity, '\0')) << "a new buffer is zero-filled";
    }
}

TEST(BufferFactory, NewBufferIsEmptyBigEndianAndUnmarked)
{
    const auto buffer = BufferFactory::Allocate(16);
    EXPECT_EQ(buffer->Size(), 0);
    EXPECT_EQ(buffer->Position(), 0);
    // -1 stands for "no mark", since 0 is a valid position to mark.
    EXPECT_EQ(buffer->GetMark(), -1);
    EXPECT_TRUE(buffer->BigEndian());
    EXPECT_FALSE(buffer->ReadOnly());
    EXPECT_FALSE(buffer->Retained());
    EXPECT_FALSE(buffer->Released());
}

TEST(BufferFactory, RefusesEmptyAndOversizedRequests)
{
    const QString sizeError = QStringLiteral("size,分配的缓冲容量必须大于0。");
    expectError([] { BufferFactory::Allocate(0); }, sizeError);
    expectError([] { BufferFactory::Allocate(-5); }, sizeError);
    // One byte over the limit, the smallest request that must be refused for its size.
    expectError([] { BufferFactory::allocateLittleEndian(BufferFactory::MaxCapacity + 1LL); },
                QStringLiteral("分配缓冲容量 51200001 字节超过所允许最大缓冲长度 51200000 字节。"));
    // Here the two allocators differ: Allocate gives a big-endian buffer, allocateLittleEndian a
    // little-endian one.
    EXPECT_FALSE(BufferFactory::allocateLittleEndian(300)->BigEndian());
}

// The refusal reaches the user (the send status, the USB export, the group
// send): it speaks the window's language.
TEST(BufferFactory, TheRefusalOfAnOversizedRequestIsInTheWindowsLanguage)
{
    // The guard has to live until the end of the test, because the message is put together when
    // the refusal happens. If the language did not load, the assertion stops the test before texts
    // are compared in the wrong language.
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    const QString refused =
        QStringLiteral("A buffer of 60000000 bytes was asked for, more than the largest allowed, 51200000 bytes.");
    expectError([] { BufferFactory::allocateLittleEndian(60'000'000); }, refused);
    expectError([] { BufferFactory::allocateUnfilled(60'000'000); }, refused);
}

TEST(Buffer, AWriteBeyondTheCapacityFailsAndChangesNothing)
{
    auto buffer = BufferFactory::Allocate(256);
    buffer->PutBytes(QByteArray(254, 'x'), 0, false, 254);
    // A snapshot of the full storage, so that a write which stores some bytes and then fails is
    // noticed even though the bytes lie beyond Size.
    const QByteArray before = buffer->GetArray();

    // Two bytes are free here. An int needs four, "abc" three and two words four, so a check made
    // byte by byte would have stored a part before failing. The negative count must be refused
    // too, not taken as an empty write.
    expectError([&] { buffer->PutInt(1); }, RangeError);
    expectError([&] { buffer->PutString(QStringLiteral("abc"), false); }, RangeError);
    const std::uint16_t words[] = {1, 2};
    expectError([&] { buffer->PutWords(words, 2, false); }, RangeError);
    expectError([&] { buffer->PutWords(words, -1, false); }, RangeError);
    EXPECT_EQ(buffer->Size(), 254);
    EXPECT_EQ(buffer->Position(), 254);
    EXPECT_EQ(buffer->GetArray(), before);

    buffer->PutWord(0x0102); // exactly fills the buffer
    EXPECT_EQ(buffer->Size(), 256);
    expectError([&] { buffer->PutByte(0); }, RangeError);
}

TEST(Buffer, StoresWordsAndIntsInItsByteOrder)
{
    // 258 is 0x0102, so its two low bytes differ and a swapped order shows. -2 is FF FF FF FE in
    // two's complement, which shows that the sign survives both directions.
    const struct { bool bigEndian; const char *word, *integer, *negative; } cases[] = {
        {true, "01 02", "00 00 01 02", "FF FF FF FE"},
        {false, "02 01", "02 01 00 00", "FE FF FF FF"},
    };
    for (const auto &c : cases) {
        auto buffer = BufferFactory::Allocate(16);
        buffer->SetBigEndian(c.bigEndian);
        buffer->PutWord(258);
        buffer->PutInt(258);
        buffer->PutInt(-2);
        EXPECT_EQ(content(*buffer), hex(c.word) + hex(c.integer) + hex(c.negative)) << c.bigEndian;

        // Flip puts the position back to 0. The reads must then follow the order and widths of the
        // writes, 2 + 4 + 4 bytes, as the buffer stores no type information.
        buffer->Flip();
        EXPECT_EQ(buffer->GetWord(), 258);
        EXPECT_EQ(buffer->GetInt(), 258);
        EXPECT_EQ(buffer->GetInt(), -2);
    }
}

// Word arrays take the order they are given, whatever the buffer's.
TEST(Buffer, WordArraysTakeTheirOwnByteOrder)
{
    const std::uint16_t words[] = {0x0102, 0xA0B0};
    for (const bool bufferBigEndian : {false, true}) {
        auto buffer = BufferFactory::Allocate(16);
        buffer->SetBigEndian(bufferBigEndian);
        // The last argument chooses the order of this one call: true stores 0x0102 as 01 02, false
        // as 02 01. The third call has a count of 0 and must add nothing, neither bytes nor an
        // error.
        buffer->PutWords(words, 2, true);
        buffer->PutWords(words, 2, false);
        buffer->PutWords(words, 0, true);
        EXPECT_EQ(content(*buffer), hex("01 02 A0 B0 02 01 B0 A0")) << bufferBigEndian;
    }
}

TEST(Buffer, StringsAreUtf8WithAnOptionalLengthInTheByteOrder)
{
    auto buffer = BufferFactory::Allocate(64);
    buffer->SetBigEndian(false);
    // The prefix is a four-byte int that counts UTF-8 bytes, not characters: two characters of
    // three bytes each give 06 00 00 00 in little-endian order. The second string has no prefix,
    // so its reader has to be told the length.
    buffer->PutString(QStringLiteral("显示"), true);
    buffer->PutString(QStringLiteral("A"), false);
    EXPECT_EQ(content(*buffer), hex("06 00 00 00 E6 98 BE E7 A4 BA 41"));

    buffer->Flip();
    EXPECT_EQ(buffer->GetStringWithLength(), QStringLiteral("显示"));
    EXPECT_EQ(buffer->GetString(1), QStringLiteral("A"));
}

TEST(Buffer, ALengthPrefixBeyondTheContentFailsWithoutMoving)
{
    // The prefix announces five bytes but two follow. A failed read must leave the position in
    // front of the prefix, not after it; the second call depends on that, as it reads the same
    // prefix again.
    auto buffer = bufferWith(hex("00 00 00 05 41 42"));
    buffer->Flip();
    expectError([&] { buffer->GetBytesWithLength(); }, RangeError);
    expectError([&] { buffer->GetStringWithLength(); }, RangeError);
    EXPECT_EQ(buffer->Position(), 0);

    // As a signed int this prefix is -1. It must fail like a length that is too large instead of
    // passing a plain "length <= remaining" test.
    auto negative = bufferWith(hex("FF FF FF FF 41"));
    negative->Flip();
    expectError([&] { negative->GetBytesWithLength(); }, RangeError);
    EXPECT_EQ(negative->Position(), 0);
}

TEST(Buffer, OverwritingKeepsTheSizeWhereTheContentEnds)
{
    auto buffer = bufferWith(QByteArray(10, 'x'));
    // Four bytes written at 2 end at 6, inside the ten that exist, so the size stays at 10. The
    // later write at 8 ends at 12 and moves the size there.
    buffer->SetPosition(2);
    buffer->PutInt(0x01020304);
    EXPECT_EQ(buffer->Size(), 10) << "an overwrite must not expose bytes never written";
    EXPECT_EQ(buffer->Position(), 6);
    EXPECT_EQ(content(*buffer), QByteArray("xx") + hex("01 02 03 04") + QByteArray("xxxx"));

    buffer->SetPosition(8);
    buffer->PutInt(0);
    EXPECT_EQ(buffer->Size(), 12) << "a write past the end still extends the content";
}

TEST(Buffer, PlaceholderBackPatchingKeepsTheContentLength)
{
    // How card files fill an offset known only later.
    auto buffer = BufferFactory::Allocate(64);
    buffer->SetBigEndian(false);
    buffer->PutInt(0); // placeholder
    buffer->PutBytes(QByteArray("body"), 0, false, 4);
    // The placeholder fills bytes 0 to 3 and the body 4 to 7, so end is 8, and that value replaces
    // the placeholder.
    const int end = buffer->Position();
    buffer->SetPosition(0);
    buffer->PutInt(end);
    // The patch leaves the position at 4. It goes back to the end before Flip, so that the whole
    // content counts as written.
    buffer->SetPosition(end);
    buffer->Flip();
    // A position beyond the size is refused, so this call would throw if Flip had cut the content
    // short of 8 bytes.
    buffer->SetPosition(end);
    EXPECT_EQ(buffer->Size(), 8);
    EXPECT_EQ(content(*buffer), hex("08 00 00 00") + QByteArray("body"));
}

TEST(Buffer, ReadsStopAtTheContent)
{
    auto buffer = bufferWith(QByteArray(10, 'x'));
    buffer->Flip();
    EXPECT_EQ(buffer->Size(), 10);
    EXPECT_EQ(buffer->Position(), 0);
    // Two bytes remain, too few for an int although the capacity is 256: the limit is the written
    // content. The failing reads leave the position at 8.
    buffer->GetBytes(8);
    expectError([&] { buffer->GetInt(); }, RangeError);
    expectError([&] { buffer->GetBytes(-1); }, RangeError);
    EXPECT_EQ(buffer->Position(), 8);
    // GetByteAt takes an index from the start and ignores the position. 9 is the last of ten
    // content bytes; 10 is refused even though storage exists there.
    EXPECT_EQ(buffer->GetByteAt(9), 'x');
    expectError([&] { buffer->GetByteAt(10); }, RangeError);
    expectError([&] { buffer->GetByteAt(-1); }, RangeError);
}

TEST(Buffer, PositionSizeAndCapacityAreChecked)
{
    // The request for 16 is rounded up to 256, which is why 257 is the first size and capacity to
    // be refused below. The position may equal the size, 10, but not pass it, and Skip obeys the
    // same limit.
    auto buffer = bufferWith(QByteArray(10, 'x'), 16);
    expectError([&] { buffer->SetPosition(11); }, QStringLiteral("Fposition,读写位置应该大于等于零且小于等于其可读内容。"));
    expectError([&] { buffer->Skip(1); }, QStringLiteral("Fposition,读写位置应该大于等于零且小于等于其可读内容。"));
    expectError([&] { buffer->SetSize(257); }, QStringLiteral("Capacity,最大可读内容应该大于等于零且小于其容量。"));
    expectError([&] { buffer->SetCapacity(-1); }, QStringLiteral("Capacity容量应该大于零。"));
    // The backing bytes never grow.
    expectError([&] { buffer->SetCapacity(257); }, RangeError);

    // Shrinking pulls the inner limits along to keep position <= size <= capacity: the capacity of
    // 4 cuts size and position from 10 to 4, then the size of 2 cuts the position to 2.
    buffer->SetCapacity(4);
    EXPECT_EQ(buffer->Size(), 4);
    EXPECT_EQ(buffer->Position(), 4);
    buffer->SetSize(2);
    EXPECT_EQ(buffer->Position(), 2);
}

TEST(Buffer, MarkAndReset)
{
    auto buffer = bufferWith(QByteArray(10, 'x'));
    expectError<BufferInvalidMarkException>([&] { buffer->Reset(); }, QStringLiteral("BufferInvalidMarkException"));

    buffer->SetPosition(4);
    // A mark at 4 survives the move forward to 8, and Reset returns to it. Below, a mark at 8 is
    // lost by the move back to 4, which keeps the mark from lying beyond the position.
    buffer->Mark();
    buffer->SetPosition(8);
    buffer->Reset();
    EXPECT_EQ(buffer->Position(), 4);

    buffer->SetPosition(8);
    buffer->Mark();
    buffer->SetPosition(4);
    EXPECT_EQ(buffer->GetMark(), -1) << "moving before the mark drops it";
}

TEST(Buffer, ReleaseFreesOnceAndOnlyWhenNotRetained)
{
    auto retained = bufferWith(QByteArray("ab"));
    // While the buffer is retained, Release does nothing: the content can still be read
    // afterwards.
    retained->SetRetained(true);
    retained->Release();
    retained->Flip();
    EXPECT_EQ(retained->GetByte(), 'a');

    auto buffer = bufferWith(QByteArray("ab"));
    buffer->Release();
    // A second Release must be harmless, so more than one holder may call it.
    buffer->Release();
    EXPECT_TRUE(buffer->Released());
    EXPECT_TRUE(buffer->GetArray().isEmpty());

    const QString released = QStringLiteral("BufferReleasedException");
    // Calls that read, write, change state or make a view all have to fail with the dedicated
    // type, not with a range error caused by the emptied storage.
    expectError<BufferReleasedException>([&] { buffer->GetByte(); }, released);
    expectError<BufferReleasedException>([&] { buffer->PutByte(1); }, released);
    expectError<BufferReleasedException>([&] { buffer->SetRetained(true); }, released);
    expectError<BufferReleasedException>([&] { buffer->Compact(); }, released);
    expectError<BufferReleasedException>([&] { buffer->Duplicate(); }, released);
    expectError<BufferReleasedException>([&] { buffer->Slice(); }, released);
}

TEST(Buffer, AReadOnlyBufferRefusesEveryWrite)
{
    auto buffer = bufferWith(QByteArray("abcd"));
    buffer->SetPosition(1);
    buffer->SetReadOnly(true);
    auto source = bufferWith(QByteArray("zz"));
    // Brings the source back to its first byte, so that PutBuffer has two bytes to copy; the check
    // of its position at the end then shows that the refused call consumed none.
    source->Flip();
    const QByteArray before = buffer->GetArray();

    // Compact and Split belong here because they shift the stored bytes. The last two write
    // through a view: views share the storage, so the read-only state must carry over to them or
    // the bytes could be changed that way.
    const std::function<void()> writes[] = {
        [&] { buffer->PutByte(1); },
        [&] { buffer->PutWord(1); },
        [&] { buffer->PutInt(1); },
        [&] { buffer->PutString(QStringLiteral("x"), true); },
        [&] { buffer->PutBytes(QByteArray("x"), 0, false, 1); },
        [&] { buffer->PutBuffer(*source); },
        [&] { buffer->Compact(); },
        [&] { buffer->Split(1); },
        [&] { buffer->Duplicate()->PutByte(1); },
        [&] { buffer->Slice()->PutByte(1); },
    };
    for (const auto &write : writes)
        expectError<BufferReadOnlyException>(write, QStringLiteral("Buffer ReadOnly"));
    EXPECT_EQ(buffer->GetArray(), before);
    EXPECT_EQ(buffer->Position(), 1);
    EXPECT_EQ(source->Position(), 0);
}

TEST(Buffer, DuplicateSharesTheBytesAndCopiesTheState)
{
    auto buffer = bufferWith(QByteArray("abcdef"));
    buffer->SetBigEndian(false);
    // Marking at 2 and then moving to 3 gives mark and position different values, so a view that
    // mixed them up would be noticed.
    buffer->SetPosition(2);
    buffer->Mark();
    buffer->SetPosition(3);

    auto view = buffer->Duplicate();
    EXPECT_EQ(view->Capacity(), buffer->Capacity());
    EXPECT_EQ(view->Size(), 6);
    EXPECT_EQ(view->Position(), 3);
    EXPECT_EQ(view->GetMark(), 2);
    EXPECT_FALSE(view->BigEndian());

    view->PutByte('X');
    EXPECT_EQ(buffer->GetByteAt(3), 'X') << "a view writes into its source's bytes";
    EXPECT_EQ(buffer->Position(), 3) << "but keeps its own position";

    buffer->Release();
    EXPECT_EQ(view->GetByteAt(0), 'a') << "releasing the source leaves the view's bytes";
}

TEST(Buffer, SliceStartsAtThePositionAndEndsAtTheContent)
{
    auto buffer = bufferWith(QByteArray("abcdef"));
    buffer->SetPosition(2);
    auto slice = buffer->Slice();
    // Six content bytes less the offset of 2 leave a capacity of 4, not the 254 bytes of storage
    // behind the position. The slice starts with size 0: it is ready to be written, and the bytes
    // beneath it do not yet count as its content.
    EXPECT_EQ(slice->Offset(), 2);
    EXPECT_EQ(slice->Capacity(), 4);
    EXPECT_EQ(slice->Size(), 0);
    EXPECT_EQ(slice->Position(), 0);

    slice->PutBytes(QByteArray("WXYZ"), 0, false, 4);
    EXPECT_EQ(content(*buffer), QByteArray("abWXYZ"));
    EXPECT_EQ(content(*slice), QByteArray("WXYZ")) << "a view's content counts from its own byte 0";
    // A slice never writes past its capacity into the source's bytes.
    expectError([&] { slice->PutByte('!'); }, RangeError);
    // Byte 4 of the slice would land on byte 6 of the source, its offset of 2 plus 4.
    EXPECT_EQ(buffer->GetArray().at(6), '\0');

    slice->Release();
    EXPECT_EQ(buffer->GetByteAt(2), 'W') << "releasing a view leaves the source";
}

TEST(Buffer, CompactMovesTheUnreadBytesToTheStart)
{
    auto buffer = bufferWith(QByteArray("abcdef"));
    buffer->Flip();
    // Four bytes are consumed, so "ef" moves to the front and the size drops to 2. Compact leaves
    // the position at 0, ready for reading; a write straight after it would overwrite "ef" rather
    // than append to it.
    buffer->GetBytes(4);
    buffer->Compact();
    EXPECT_EQ(buffer->Position(), 0);
    EXPECT_EQ(buffer->Size(), 2);
    EXPECT_EQ(buffer->GetString(2), QStringLiteral("ef"));
}

TEST(Buffer, SplitMovesTheNextBytesIntoANewBuffer)
{
    auto buffer = bufferWith(QByteArray("abcdef"));
    buffer->Flip();
    buffer->GetByte();
    // The position is 1, so the three bytes taken are "bcd". The source then keeps what follows
    // them and starts again at 0: the 'a' read earlier is dropped as well. Asking for three more
    // when two remain is refused.
    auto part = buffer->Split(3);
    EXPECT_EQ(part->Capacity(), 256);
    EXPECT_EQ(content(*part), QByteArray("bcd"));
    EXPECT_EQ(buffer->Position(), 0);
    EXPECT_EQ(content(*buffer), QByteArray("ef"));
    expectError([&] { buffer->Split(3); }, QStringLiteral("IndexOutofRange"));
}

TEST(Buffer, PutBufferCopiesAndAdvancesBoth)
{
    auto source = bufferWith(QByteArray("abcdef"));
    source->Flip();
    source->GetByte();
    auto target = bufferWith(QByteArray("#"));

    // The source stands at 1, so "bc" is copied and its position becomes 3. Three bytes are then
    // left, which makes a count of 4 the first to be refused. That PutBuffer afterwards still
    // delivers "def" shows that the refused calls consumed nothing.
    target->PutBufferCount(*source, 2);
    EXPECT_EQ(content(*target), QByteArray("#bc"));
    EXPECT_EQ(source->Position(), 3);
    expectError([&] { target->PutBufferCount(*source, 4); }, QStringLiteral("IndexOutofRange"));
    expectError([&] { target->PutBufferCount(*source, -1); }, QStringLiteral("IndexOutofRange"));

    target->PutBuffer(*source);
    EXPECT_EQ(content(*target), QByteArray("#bcdef"));
    EXPECT_EQ(source->Remaining(), 0);
}

TEST(Buffer, PutBytesTakesOnlyARangeInsideTheSourceArray)
{
    auto buffer = BufferFactory::Allocate(16);
    buffer->SetBigEndian(false);
    // Starts at index 2 of the source and takes three bytes, "cde", behind a prefix of 3: seven
    // bytes in all.
    buffer->PutBytes(QByteArray("abcdef"), 2, true, 3);
    EXPECT_EQ(content(*buffer), hex("03 00 00 00") + QByteArray("cde"));
    // Index 2 plus two bytes reaches 4 in an array of three. The final size of 7 shows that the
    // refused calls added neither data nor a prefix.
    expectError([&] { buffer->PutBytes(QByteArray("abc"), 2, false, 2); }, RangeError);
    expectError([&] { buffer->PutBytes(QByteArray("abc"), -1, false, 1); }, RangeError);
    EXPECT_EQ(buffer->Size(), 7);
}

TEST(Buffer, IndexOfSearchesFromThePositionWithinTheContent)
{
    // The result counts from the start of the buffer, not from the position: searching from 1
    // finds the second match at 3, not 2. An empty pattern matches at the position itself, and -1
    // means not found.
    const struct { const char *content; int position; const char *pattern; int expected; } cases[] = {
        {"01 03 01 02", 0, "01 02", 2},
        {"01 03", 0, "01 02", -1},
        {"01 02 03 01 02", 1, "01 02", 3},
        {"01 02 03", 2, "", 2},
        {"01 02", 0, "02 00", -1}, // the zero after the content is not content
    };
    for (const auto &c : cases) {
        auto buffer = bufferWith(hex(c.content));
        // Needed even for 0, since bufferWith leaves the position behind the content, where there
        // is nothing left to search.
        buffer->SetPosition(c.position);
        EXPECT_EQ(buffer->IndexOf(hex(c.pattern)), c.expected) << c.content << " / " << c.pattern;
    }
}

TEST(Buffer, HexDumpShowsTheStateAndEveryByte)
{
    auto buffer = BufferFactory::Allocate(17);
    buffer->SetCapacity(17); // not a size class: the last line is partly blank
    buffer->PutBytes(QByteArray("AB\x01", 3), 0, false, 3);
    const QStringList lines = buffer->HexDump().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("[IBuffer, Position = 3, Size = 3, Capacity = 17]"));
    // The star replaces the space between the third and fourth byte, where position and size both
    // stand at 3. Bytes past the size are still listed up to the capacity, and bytes without a
    // printable character appear as dots.
    EXPECT_EQ(lines[1], QStringLiteral("00000000H: 41 42 01*00") + QStringLiteral(" 00").repeated(12)
                            + QStringLiteral(" : AB.") + QStringLiteral(".").repeated(13));
    // Fifteen blanks, each as wide as a byte and its space, keep the text column aligned with the
    // line above, while the text itself has one dot for the one byte.
    EXPECT_EQ(lines[2], QStringLiteral("00000010H: 00") + QStringLiteral("   ").repeated(15) + QStringLiteral(" : ."));
}

TEST(BufferManager, BufferToBytesCopiesTheContent)
{
    auto buffer = bufferWith(QByteArray("abc"));
    buffer->SetPosition(1);
    EXPECT_EQ(BufferManager::BufferToBytes(*buffer), QByteArray("abc")) << "the position does not matter";
}

TEST(BitConverter, ToUInt16ReadsALittleEndianWordInsideTheArray)
{
    const QByteArray bytes = hex("02 01 FF");
    // The offset may be odd: index 1 combines 01 and FF into 0xFF01. Where two bytes are not
    // available the result is 0 and nothing is thrown, so a caller cannot tell a bad index from a
    // stored zero.
    EXPECT_EQ(BitConverter::ToUInt16(bytes, 0), 258);
    EXPECT_EQ(BitConverter::ToUInt16(bytes, 1), 0xFF01);
    EXPECT_EQ(BitConverter::ToUInt16(bytes, 2), 0) << "the last index has no high byte";
    EXPECT_EQ(BitConverter::ToUInt16(bytes, -1), 0);
    EXPECT_EQ(BitConverter::ToUInt16(QByteArray(), 0), 0);
}
