#pragma once

#include "BinaryFileBase.h"
#include "BinaryFilesManager.h"
#include "BuildContext.h"

#include <QStringList>

#include <memory>
#include <vector>

class TLedFactory;
class TProgramInfo;
class TRegionInfo;

// All content files of one display, in the order the card needs them: the
// program list, then per program its program file, its background file and
// its region files. The send roads take the members one by one; the USB
// export writes them packed into one container file with a directory of
// names and offsets.
//
// Container body: the member count (16-bit), one FILEENTRYPARADCB per member
// (absolute offset of the member's first byte, name), then the members' bytes
// back to back, each a complete card file with its own header.
class RCFBinaryFile : public BinaryFileBase
{
public:
    using Buffers = std::vector<std::unique_ptr<IBuffer>>;

    static constexpr int EntrySize = 20;

    // An empty container whose member files are built with `files`: with
    // MakeBothVariants every member twice, with big-endian matrix words in
    // Members and with little-endian ones in SecondMembers; else once, in
    // the order BigEndianWords gives.
    explicit RCFBinaryFile(const BinaryFilesManager &files = {});
    // Every content file of `display`, built for its sign (BuildContext).
    // Regions marked empty get no file; their program file still names them.
    // A dynamic background gets no file when the sign's card model cannot
    // show one (LeftOutBackgrounds names its program).
    // The region files are made concurrently, on up to `threads` threads (0:
    // as many as the machine has cores; one while another display's build
    // has the helper threads), and come out in the card's order, byte for
    // byte as made one after another. A failure anywhere raises out
    // of the constructor, the first failure in the card's order.
    RCFBinaryFile(TLedFactory &display, BuildContext::Variants variants, int threads = 0);

    bool MakesBothVariants() const { return m_files.MakeBothVariants == 1; }
    // The member files, each flipped (position 0, size = its length).
    const Buffers &Members() const { return m_members; }
    // Empty unless MakesBothVariants.
    const Buffers &SecondMembers() const { return m_secondMembers; }
    const QStringList &Names() const { return m_names; }
    // The programs whose dynamic background was left out, in the card's order.
    const QStringList &LeftOutBackgrounds() const { return m_leftOutBackgrounds; }
    // The container carries SecondMembers instead of Members (both variants only).
    bool UseSecondMembers = false;

    // Builds the file's buffer (twice for both variants) and adds it under `name`.
    void AddMemberFile(BinaryFileBase &file, const QString &name);
    void AddMemberBuffer(std::unique_ptr<IBuffer> buffer, const QString &name);
    // The sum of the member sizes: what the card has to store.
    std::int64_t GetContentSize() const;

protected:
    // Reads the members without moving them, so the container can be made
    // again, and from either list.
    void WriteBody(IBuffer &buffer) override;
    void ReadBody(IBuffer &buffer) override;

private:
    // A member file in the variants the container makes.
    struct Member
    {
        QString name;
        std::unique_ptr<IBuffer> first;
        std::unique_ptr<IBuffer> second;
    };
    class DisplayBuild;

    Member makeMember(BinaryFileBase &file, const QString &name) const;
    void addMember(Member member);

    BinaryFilesManager m_files;
    Buffers m_members;
    Buffers m_secondMembers;
    QStringList m_names;
    QStringList m_leftOutBackgrounds;
};
