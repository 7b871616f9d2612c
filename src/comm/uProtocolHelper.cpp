/*
 * Turns reply bytes into text, whole numbers and single items, and holds the frame sizes used when
 * files are split. BytesToText comes first on each reading path: BytesToInt, GetReplyItem and
 * ReadCardFacts all work on the text it gives. The current packet size is process-wide state,
 * atomic so that threads can read and set it without a lock.
 */
#include "uProtocolHelper.h"

#include "QvError.h"
#include "uControlCardInfo.h"

#include <QStringDecoder>
#include <QStringList>
#include <atomic>

namespace {

constexpr int FramePacketOverhead = 44;
constexpr int ColonyPacketSize = 512;
constexpr int CardIdentifierLength = 14;

std::atomic<int> currentPacketSize{512};

QString asciiText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes)
        text += std::uint8_t(c) < 0x80 ? QLatin1Char(c) : QLatin1Char('?');
    return text;
}

} // namespace

int ProtocolHelper::PayloadSize(int packetSize)
{
    // A frame of 512 bytes gives 468 and one of 1024 gives 980; 44 or less gives zero or a
    // negative number, which SplitFile refuses.
    return packetSize - FramePacketOverhead;
}

QString ProtocolHelper::BytesToText(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the bytes count as an error, so such input
    // takes the ASCII way too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || text.isEmpty())
        return asciiText(bytes);
    return text;
}

int ProtocolHelper::BytesToInt(const QByteArray &bytes)
{
    const QString text = BytesToText(bytes);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw QvError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QString ProtocolHelper::GetReplyItem(const QByteArray &bytes, const QString &key)
{
    const bool wholeRest = key == QLatin1String("P") || key == QLatin1String("R");
    if (!wholeRest && key != QLatin1String("S"))
        return QString();
    const QStringList items = BytesToText(bytes).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        if (item.startsWith(key))
            return wholeRest ? item.mid(key.size()) : item.mid(key.size(), CardIdentifierLength);
    }
    return QString();
}

void ProtocolHelper::ReadCardFacts(const QByteArray &reply, TControlCardInfo &card)
{
    const QString text = BytesToText(reply);
    // Read once aside, so that a bad value raises before the card facts change.
    TControlCardInfo check;
    check.ParseReplyText(text);
    card.ParseReplyText(text);
}

void SetPacketSize(int size)
{
    currentPacketSize = size;
}

int GetPacketSize()
{
    return currentPacketSize;
}

int GetColonyPacketSize()
{
    return ColonyPacketSize;
}
