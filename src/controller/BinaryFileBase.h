#pragma once

#include "IBinaryFile.h"
#include "MatrixWords.h"
#include "uDataDefines.h"
#include "uDataStruct.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// What every card file kind shares: the buffer of the declared size, the
// header, back-patched offsets and the matrix words.
//
// Header (little-endian): the kind's three ASCII letters, version 1, the
// total length (header included, 32-bit) and a reserved 0 word. Offsets a body
// stores are byte positions counted from the first byte of the header.
class BinaryFileBase : public IBinaryFile
{
public:
    static constexpr int HeaderSize = 10;

    // The body bytes the kind writes.
    std::int64_t Length() const { return m_length; }
    // The kind's three letters ("SCF", "CCF", …).
    const QByteArray &Tag() const { return m_tag; }

    IBinaryFile &LoadFromBuffer(IBuffer &buffer) override;
    // The image goes into a buffer of the declared size, so an image longer
    // than that raises the buffer's range error, and a shorter one the range
    // error of the first field it lacks.
    IBinaryFile &LoadFromBytes(const QByteArray &bytes) override;
    // Refuses a kind that writes another number of bytes than it declared,
    // so a card never receives a file whose header lies.
    std::unique_ptr<IBuffer> MakeBuffer() override;

    // The byte order of the matrix words the file writes: 1 high byte first,
    // else low byte first (the default), whatever the buffer's byte order.
    std::uint8_t BigEndianWords() const { return m_bigEndianWords; }
    void SetBigEndianWords(std::uint8_t value) { m_bigEndianWords = value; }

    // Stores the current position P as a 32-bit value at `placeholderPosition`
    // and leaves Position and Size at P.
    static void PatchOffset(IBuffer &buffer, int placeholderPosition);
    // Matrix data: one page is a list of words, a sequence of pages a list of
    // them, each word in the file's word order.
    void WriteWords(IBuffer &buffer, const TUInt16DynArray &words) const;
    void WriteWords(IBuffer &buffer, const MatrixPage &page) const;
    void WriteWordLists(IBuffer &buffer, const TUInt16DynArrays &lists) const;
    // For page i: patches offsets[i] to where the page begins, writes its
    // words and, when `showParaExs` is given, its SHOWPARAEXDCB after them.
    template <typename Page>
    void WritePages(IBuffer &buffer, const QList<int> &offsets, const QList<SHOWPARAEXDCB> *showParaExs,
                    const QList<Page> &pages) const
    {
        requirePageRecords(offsets, showParaExs, pages.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            PatchOffset(buffer, offsets.at(i));
            WriteWords(buffer, pages.at(i));
            if (showParaExs)
                writeShowParaEx(buffer, showParaExs->at(i));
        }
    }
    // Patches the placeholder to the current position and writes the words there.
    void PatchAndWriteWords(IBuffer &buffer, int placeholder, const TUInt16DynArray &words) const;
    void PatchAndWriteWords(IBuffer &buffer, int placeholder, const TUInt16DynArrays &lists) const;

protected:
    // `tag`: three ASCII letters.
    BinaryFileBase(const char *tag, std::int64_t length);

    void setLength(std::int64_t length) { m_length = length; }

    // The kind writes its body at the buffer's position.
    virtual void WriteBody(IBuffer &buffer) = 0;
    virtual void ReadBody(IBuffer &buffer) = 0;

    // The texts that kinds which cannot be read raise.
    [[noreturn]] static void raiseNotImplemented();
    [[noreturn]] static void raiseSystemNotImplemented();

private:
    static void requirePageRecords(const QList<int> &offsets, const QList<SHOWPARAEXDCB> *showParaExs,
                                   qsizetype pages);
    static void writeShowParaEx(IBuffer &buffer, const SHOWPARAEXDCB &showParaEx);
    std::unique_ptr<IBuffer> AllocateBuffer() const;
    static void SkipHeader(IBuffer &buffer);
    void WriteHeader(IBuffer &buffer) const;

    std::int64_t m_length;
    QByteArray m_tag;
    std::uint8_t m_bigEndianWords = 0;
};
