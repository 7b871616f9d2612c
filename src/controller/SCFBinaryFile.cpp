/*
 * Turns a sign's settings into the body of the parameter file, and such a body back into settings.
 * WriteBody and readBody go through the same fields in the same order, so a change to one needs
 * the same change in the other and in BodyLength. Writing starts from the scan set stored at the
 * sign's index. Reading first collects the values in an ScfBody, checks the colour count and only
 * then sets the sign. MakeSignParameterBuffer runs the writing side for callers that just want the
 * buffer.
 */
#include "SCFBinaryFile.h"

#include "IBuffer.h"
#include "MessageText.h"
#include "QvError.h"
#include "uDataConverts.h"
#include "uMonitorInfo.h"
#include "uSystemConfigHandler.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Set by the card's colony firmware; it is not part of the scan set itself.
constexpr std::int32_t ColonyCardBit = 1 << 10;
// A dotted address with four parts fills the first four bytes; the other two stay 0.
constexpr int AddressSize = 6;

using Address = std::array<std::uint8_t, AddressSize>;

// What the body holds, read whole before any of it reaches the sign.
struct ScfBody
{
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t rowCount = 0;
    std::uint8_t scanType = 0;
    std::uint8_t windingDigit = 0;
    std::uint8_t interlaceControl = 0;
    // Two values in one byte: the low three bits are the colour count, the bits above them the
    // grey level code.
    std::uint8_t colors = 0;
    std::uint8_t dotFrequency = 0;
    std::uint8_t lineBlanking = 0;
    std::uint8_t decodedMode = 0;
    std::uint16_t bitControl = 0;
    Address ip{};
    Address mask{};
    Address gateway{};
    std::uint16_t port = 0;
};

void putZeros(IBuffer &buffer, int count)
{
    buffer.PutBytes(QByteArray(count, '\0'), 0, false, count);
}

[[noreturn]] void raiseInvalidAddress(const QString &text)
{
    throw MessageError("Comm.InvalidNetworkAddress", "网络地址“%s”无效。", {text});
}

// The numbers of a dotted address, one byte each; parts past the sixth are ignored.
Address addressBytes(const QString &text)
{
    Address bytes{};
    const QStringList parts = text.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::min<qsizetype>(parts.size(), AddressSize); ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok, 10);
        // An empty part, as in "10..0.1", fails the conversion and raises too; spaces around a
        // number are accepted.
        if (!ok || value < 0 || value > 255)
            raiseInvalidAddress(text);
        bytes[std::size_t(i)] = std::uint8_t(value);
    }
    return bytes;
}

void putAddress(IBuffer &buffer, const QString &text)
{
    const Address bytes = addressBytes(text);
    buffer.PutBytes(QByteArray(reinterpret_cast<const char *>(bytes.data()), AddressSize), 0, false, AddressSize);
}

Address getAddress(IBuffer &buffer)
{
    Address bytes{};
    for (std::uint8_t &b : bytes)
        b = buffer.GetByte();
    return bytes;
}

// Uses the first four bytes only; whatever the fifth and sixth hold is dropped.
QString addressText(const Address &bytes)
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

// Returns a copy, so the result does not depend on later changes to the store's list. Valid
// indexes run from 0 to size - 1.
TScanSetInfo storedScanSet(std::int32_t index)
{
    const QList<TScanSetInfo> &scanSets = TSystemConfigHandler::Instance().ScanSets();
    if (index < 0 || index >= scanSets.size())
        throw MessageError("Comm.ScanSetNotFound", "显示屏的扫描设置 %d 不存在。", {index});
    return scanSets.at(index);
}

ScfBody readBody(IBuffer &buffer)
{
    // Each Get call moves the buffer on, so these statements must stay in the order of the file,
    // one per field.
    ScfBody body;
    buffer.GetBytes(16);
    body.width = buffer.GetWord();
    body.height = buffer.GetWord();
    body.rowCount = buffer.GetByte();
    body.scanType = buffer.GetByte();
    body.windingDigit = buffer.GetByte();
    body.interlaceControl = buffer.GetByte();
    body.colors = buffer.GetByte();
    body.dotFrequency = buffer.GetByte();
    body.lineBlanking = buffer.GetByte();
    body.decodedMode = buffer.GetByte();
    body.bitControl = buffer.GetWord();
    body.ip = getAddress(buffer);
    body.mask = getAddress(buffer);
    body.gateway = getAddress(buffer);
    body.port = buffer.GetWord();
    // Two reserved blocks; the scan-set index after them is the card's copy
    // of ours and means nothing here.
    buffer.GetBytes(16);
    return body;
}

} // namespace

SCFBinaryFile::SCFBinaryFile(TMonitorInfo &monitor, bool isColonyCard)
    : BinaryFileBase("SCF", BodyLength), m_monitor(monitor), m_isColonyCard(isColonyCard)
{
}

void SCFBinaryFile::WriteBody(IBuffer &buffer)
{
    // The values come from the store's copy: the sign's own copy may predate
    // an edit of the scan set in the store.
    const TScanSetInfo scanSet = storedScanSet(m_monitor.ScanSetIndex());
    // Building the file therefore changes the sign too, before the first byte of the body is put.
    m_monitor.SetScanSetInfo(scanSet);

    putZeros(buffer, 16);
    buffer.PutWord(narrowCardWord(m_monitor.Width, "Width"));
    buffer.PutWord(narrowCardWord(m_monitor.Height, "Height"));
    buffer.PutByte(narrowCardByte(scanSet.RowCount, "RowCount"));
    buffer.PutByte(narrowCardByte(scanSet.ScanType, "ScanType"));
    buffer.PutByte(narrowCardByte(scanSet.WindingDigit, "WindingDigit"));
    buffer.PutByte(narrowCardByte(m_monitor.InterlaceControl, "InterlaceControl"));
    // Example: grey code 2 with 3 colours gives 2 * 8 + 3 = 19, which ReadBody takes apart as 19 &
    // 7 = 3 and 19 >> 3 = 2.
    const int greyCode = GreyLevelsToCode(ScreenInfo::GetGreyLevels(m_monitor));
    buffer.PutByte(std::uint8_t(greyCode * 8 + ScreenInfo::GetColorCount(m_monitor)));
    buffer.PutByte(narrowCardByte(m_monitor.DotFrequency, "DotFrequency"));
    buffer.PutByte(narrowCardByte(m_monitor.LineBlanking, "LineBlanking"));
    buffer.PutByte(narrowCardByte(scanSet.DecodedMode, "DecodedMode"));
    // The bit goes into the written value only, the scan set keeps its own: control bits 5 are
    // written as 1029 for a colony card.
    const std::int32_t bitControl = scanSet.BitControl | (m_isColonyCard ? ColonyCardBit : 0);
    buffer.PutWord(narrowCardWord(bitControl, "BitControl"));

    const TNetWorkParameterInfo &network = m_monitor.CommunicationParameter().NetWorkParameter();
    putAddress(buffer, network.Ip());
    putAddress(buffer, network.Mask());
    putAddress(buffer, network.Gateway());
    buffer.PutWord(narrowCardWord(network.Port(), "Port"));
    putZeros(buffer, 16);
    buffer.PutWord(narrowCardWord(m_monitor.ScanSetIndex(), "ScanSetIndex"));
}

void SCFBinaryFile::ReadBody(IBuffer &buffer)
{
    const ScfBody body = readBody(buffer);
    // Three bits can hold 0..7, so the range is checked here, ahead of the first assignment to the
    // sign.
    const int colorCount = body.colors & 7;
    if (colorCount < 1 || colorCount > 3)
        throw MessageError("Comm.InvalidCardColorCount", "控制卡参数中的颜色数 %d 无效。", {colorCount});

    m_monitor.Width = body.width;
    m_monitor.Height = body.height;
    m_monitor.InterlaceControl = body.interlaceControl;
    ScreenInfo::SetColorCount(m_monitor, colorCount);
    ScreenInfo::SetGreyLevels(m_monitor, CodeToGreyLevels(body.colors >> 3));
    m_monitor.DotFrequency = body.dotFrequency;
    m_monitor.LineBlanking = body.lineBlanking;

    TNetWorkParameterInfo &network = m_monitor.CommunicationParameter().NetWorkParameter();
    network.SetIp(addressText(body.ip));
    network.SetMask(addressText(body.mask));
    network.SetGateway(addressText(body.gateway));
    network.SetPort(body.port);

    // The colony bit is taken out again, so 1029 in the file gives control bits 5. The body holds
    // no name for the scan set, so it gets an empty one.
    m_readScanSet = TScanSetInfo::Create(QString(), body.scanType, body.rowCount, body.windingDigit,
                                         body.bitControl & ~ColonyCardBit, body.decodedMode, colorCount, false);
    // The scan set is kept in m_readScanSet either way; the flag only decides whether the sign
    // takes it over as well.
    if (!KeepScanSetApart)
        m_monitor.SetScanSetInfo(m_readScanSet);
}

std::unique_ptr<TMonitorInfo> MakeWorkingSign(const TMonitorInfo &sign)
{
    auto copy = std::make_unique<TMonitorInfo>();
    copy->Assign(sign);
    copy->SecondName = sign.SecondName;
    return copy;
}

std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign)
{
    return MakeSignParameterBuffer(sign, TSystemConfigHandler::Instance().IsColonyCardName(sign.Name()));
}

// The file object refers to `sign` and lives only for this call; the buffer is handed to the
// caller, who owns it.
std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign, bool isColonyCard)
{
    SCFBinaryFile file(sign, isColonyCard);
    std::unique_ptr<IBuffer> buffer = file.MakeBuffer();
    buffer->Flip();
    return buffer;
}
