#include "uProjectHandler.h"

#include "ByteStream.h"
#include "LanguageHandler.h"
#include "QvError.h"
#include "uLedFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace {

constexpr qsizetype CheckByteA = 1;
constexpr qsizetype CheckByteB = 2;
constexpr qsizetype CountOffset = 3;

QString message(const char *key, const char *defaultText)
{
    return TLanguageHandler::Instance().GetMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

QString damagedText()
{
    return message("Comm.ErrorProjectFile", "工程文件已损坏！");
}

// The text followed by a new line, ">>" and the path, as failures show it.
[[noreturn]] void failWithPath(const QString &text, const QString &path)
{
    throw QvError(text + QStringLiteral("\r\n>>") + path);
}

// XOR of the bytes at odd offsets from 3 on (first) and at even offsets from 4 on (second).
std::pair<std::uint8_t, std::uint8_t> foldedBytes(const QByteArray &content)
{
    std::uint8_t odd = 0;
    std::uint8_t even = 0;
    for (qsizetype i = CountOffset; i < content.size(); ++i)
        (i % 2 ? odd : even) ^= std::uint8_t(content[i]);
    return {odd, even};
}

bool writeWhole(QIODevice &file, const QByteArray &content)
{
    return file.write(content) == content.size();
}

} // namespace

TProjectHandler::TProjectHandler() : m_contentWriter(writeWhole) {}

void TProjectHandler::SetContentWriter(ContentWriter writer)
{
    m_contentWriter = writer ? std::move(writer) : ContentWriter(writeWhole);
}

QByteArray TProjectHandler::ProjectBytes(const TLedFactoryList &list)
{
    ByteWriter writer;
    writer.u8(Version);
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
    const auto [odd, even] = foldedBytes(content);
    content[CheckByteA] = char(odd);
    content[CheckByteB] = char(even);
}

void TProjectHandler::SaveToFile(TLedFactoryList &list, const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        failWithPath(message("Comm.CreateDirFail", "创建目录失败！"), folder);

    const QByteArray content = ProjectBytes(list);
    QSaveFile file(fileName);
    const bool written = file.open(QIODevice::WriteOnly) && m_contentWriter(file, content) && file.commit();
    if (!written) {
        file.cancelWriting();
        failWithPath(message("Comm.SaveProjectFail", "保存工程失败！"), fileName);
    }
    for (TLedFactory *display : list)
        display->AfterSave();
}

void TProjectHandler::ReadProject(const QByteArray &content, TLedFactoryList &list, const LoadProgress &progress)
{
    const QString damaged = damagedText();
    if (content.size() < HeaderSize)
        throw QvError(damaged);
    if (std::uint8_t(content[0]) != Version)
        throw QvError(message("Comm.ErrorProjectVersion", "工程文件版本无法识别！"));
    const auto [odd, even] = foldedBytes(content);
    if (odd != std::uint8_t(content[CheckByteA]) || even != std::uint8_t(content[CheckByteB]))
        throw QvError(damaged);

    ByteReader reader(content, damaged);
    reader.seek(CountOffset);
    const qsizetype count = reader.checkedCount(reader.u32(), TLedFactory::FixedDataSize);
    std::vector<std::unique_ptr<TLedFactory>> displays;
    const auto programRead = [&] {
        if (progress)
            progress(reader.position(), content.size());
    };
    for (qsizetype i = 0; i < count; ++i) {
        auto display = std::make_unique<TLedFactory>();
        display->Id = std::int32_t(i);
        display->LoadFromReader(reader, programRead);
        displays.push_back(std::move(display));
    }
    for (std::unique_ptr<TLedFactory> &display : displays)
        list.add(std::move(display));
}

void TProjectHandler::LoadFromFile(TLedFactoryList &list, const QString &fileName, const LoadProgress &progress)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw QvError(message("Comm.OpenProjectFail", "打开工程失败！"));
    const QByteArray content = file.readAll();
    file.close();
    ReadProject(content, list, progress);
}

TProjectHandler &GetProjectHandler()
{
    static TProjectHandler handler;
    return handler;
}
