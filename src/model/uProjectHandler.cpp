/*
 * Turns a list of displays into the bytes of a project file and back, guarding them with a version
 * byte and two XOR check bytes. Saving builds the whole content in memory, writes it through a
 * replaceable writer and only then tells the displays that they were saved. Loading checks the
 * header, reads every display into new objects and adds them to the list once all have been read,
 * so a failed load leaves the list as it was.
 */
#include "uProjectHandler.h"

#include "ByteStream.h"
#include "MessageText.h"
#include "QvError.h"
#include "SafeFile.h"
#include "uLedFactory.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Byte 0 is the version, bytes 1 and 2 are the check bytes, and the display count starts at offset
// 3.
constexpr qsizetype CheckByteA = 1;
constexpr qsizetype CheckByteB = 2;
constexpr qsizetype CountOffset = 3;

QvError damagedError()
{
    return MessageError("Comm.ErrorProjectFile", "工程文件已损坏！");
}

// XOR of the bytes at odd offsets from 3 on (first) and at even offsets from 4 on (second).
std::pair<std::uint8_t, std::uint8_t> foldedBytes(const QByteArray &content)
{
    // If the bytes from offset 3 on are 5, 9, 6, 1, the odd result is 5 ^ 6 = 3 and the even one 9
    // ^ 1 = 8. Content that ends before offset 3 gives 0 for both.
    std::uint8_t odd = 0;
    std::uint8_t even = 0;
    for (qsizetype i = CountOffset; i < content.size(); ++i)
        (i % 2 ? odd : even) ^= std::uint8_t(content[i]);
    return {odd, even};
}

// The displays of the file, read into new objects; `progress` hears after
// each program how far the reading got.
std::vector<std::unique_ptr<TLedFactory>> readDisplays(const QByteArray &content,
                                                       const TProjectHandler::LoadProgress &progress)
{
    // The reader carries the damage message, so a read that fails inside a display or region
    // reports a damaged project file.
    ByteReader reader(content, damagedError().message());
    reader.seek(CountOffset);
    const qsizetype count = reader.checkedCount(reader.u32(), TLedFactory::FixedDataSize);
    const auto programRead = [&] {
        if (progress)
            progress(reader.position(), content.size());
    };
    std::vector<std::unique_ptr<TLedFactory>> displays;
    for (qsizetype i = 0; i < count; ++i) {
        auto display = std::make_unique<TLedFactory>();
        // Ids are not taken from the file: they are the position in it, counted from 0.
        display->Id = std::int32_t(i);
        display->LoadFromReader(reader, programRead);
        displays.push_back(std::move(display));
    }
    return displays;
}

} // namespace

TProjectHandler::TProjectHandler() : m_contentWriter(SafeFile::write) {}

void TProjectHandler::SetContentWriter(ContentWriter writer)
{
    // An empty writer restores the default, so m_contentWriter can be called without a test.
    m_contentWriter = writer ? std::move(writer) : ContentWriter(SafeFile::write);
}

QByteArray TProjectHandler::ProjectBytes(const TLedFactoryList &list)
{
    ByteWriter writer;
    writer.u8(Version);
    // Two zeros hold the places of the check bytes, which can only be computed once everything
    // after them is written.
    writer.u8(0);
    writer.u8(0);
    writer.u32(std::uint32_t(list.count()));
    for (const TLedFactory *display : list)
        display->SaveToWriter(writer);
    QByteArray content = writer.take();
    SetCheckBytes(content);
    return content;
}

void TProjectHandler::SetCheckBytes(QByteArray &content)
{
    // The check bytes lie before the folded range, so their present values do not affect the
    // result. The content must already hold them.
    const auto [odd, even] = foldedBytes(content);
    content[CheckByteA] = char(odd);
    content[CheckByteB] = char(even);
}

void TProjectHandler::SaveToFile(TLedFactoryList &list, const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw MessageError("Comm.CreateDirFail", "创建目录失败！", {}, folder);

    try {
        // ProjectBytes runs inside the try as well, so a QvError raised while building the content
        // is also reported as a failed save.
        m_contentWriter(fileName, ProjectBytes(list));
    } catch (const QvError &error) {
        throw MessageError("Comm.SaveProjectFail", "保存工程失败！", {}, error.message());
    }
    // Reached only after a successful write. Picture items give up ownership of their files here,
    // which must not happen while no saved project refers to them.
    for (TLedFactory *display : list)
        display->AfterSave();
}

void TProjectHandler::ReadProject(const QByteArray &content, TLedFactoryList &list, const LoadProgress &progress)
{
    if (content.size() < HeaderSize)
        throw damagedError();
    // Tested before the check bytes, so a file with another version number is reported as such and
    // not as damaged.
    if (std::uint8_t(content[0]) != Version)
        throw MessageError("Comm.ErrorProjectVersion", "工程文件版本无法识别！");
    const auto [odd, even] = foldedBytes(content);
    if (odd != std::uint8_t(content[CheckByteA]) || even != std::uint8_t(content[CheckByteB]))
        throw damagedError();

    std::vector<std::unique_ptr<TLedFactory>> displays;
    try {
        displays = readDisplays(content, progress);
    } catch (const QvError &) {
        // Passed on unchanged, so a specific message from the reading is not replaced by the
        // general one below.
        throw;
    } catch (const std::exception &) {
        // A value no check foresaw took the reading where it cannot go on (a
        // size no memory holds, an arithmetic limit): the file is damaged
        // all the same, and the project stays as it was.
        throw damagedError();
    }
    // The displays are appended; those already in the list stay.
    for (std::unique_ptr<TLedFactory> &display : displays)
        list.add(std::move(display));
}

void TProjectHandler::LoadFromFile(TLedFactoryList &list, const QString &fileName, const LoadProgress &progress)
{
    // A missing file is no error: the list stays unchanged and nothing is raised.
    if (!QFileInfo::exists(fileName))
        return;
    QByteArray content;
    try {
        content = SafeFile::read(fileName, MaxFileSize);
    } catch (const QvError &error) {
        throw MessageError("Comm.OpenProjectFail", "打开工程失败！", {}, error.message());
    }
    // Outside the try, so version and damage errors keep their own messages.
    ReadProject(content, list, progress);
}

TProjectHandler &GetProjectHandler()
{
    // Made on the first call and shared from then on, so a writer set on it applies to every later
    // save through this handler.
    static TProjectHandler handler;
    return handler;
}
