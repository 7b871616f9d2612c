/*
 * Collects what a card tells about itself and keeps a short stored form of it. ParseReplyText cuts
 * a reply into items, and setField passes each to a setter chosen by its key character, so changes
 * are reported item by item while parsing. Loading and Assign write the fields directly. Keys
 * without a field of their own share one array, whose slots follow the character order of
 * ReportedKeys.
 */
#include "uControlCardInfo.h"

#include "ByteStream.h"
#include "uCommonFunctions.h"
#include "uCommonHelper.h"

#include <cstring>

namespace {

// The index of a key in ReportedKeys, or -1.
int reportedIndex(char key)
{
    // strchr also finds the terminating zero. Without the test, key '\0' would give index 8, one
    // past the eight slots of m_reported.
    const char *found = key != '\0' ? std::strchr(TControlCardInfo::ReportedKeys, key) : nullptr;
    return found ? int(found - TControlCardInfo::ReportedKeys) : -1;
}

} // namespace

TControlCardInfo::TControlCardInfo()
{
    SetModel(QStringLiteral("M8"));
    SetCardGuid(QString());
}

std::int32_t TControlCardInfo::ReportedValue(char key) const
{
    const int index = reportedIndex(key);
    return index >= 0 ? m_reported[std::size_t(index)] : 0;
}

void TControlCardInfo::SetModel(const QString &value) { StoreAndNotify(m_model, value, OnChange, this); }
void TControlCardInfo::SetVersion(const QString &value) { StoreAndNotify(m_version, value, OnChange, this); }
void TControlCardInfo::SetCapacity(std::int64_t value) { StoreAndNotify(m_capacity, value, OnChange, this); }
void TControlCardInfo::SetCardGuid(const QString &value) { StoreAndNotify(m_cardGuid, value, OnChange, this); }
void TControlCardInfo::SetColorCount(std::int32_t value) { StoreAndNotify(m_colorCount, value, OnChange, this); }
void TControlCardInfo::SetGreyLevel(std::int32_t value) { StoreAndNotify(m_greyLevel, value, OnChange, this); }

void TControlCardInfo::SetReportedValue(char key, std::int32_t value)
{
    const int index = reportedIndex(key);
    if (index >= 0)
        StoreAndNotify(m_reported[std::size_t(index)], value, OnChange, this);
}

std::int32_t TControlCardInfo::GreyCodeToLevels(std::int32_t code)
{
    switch (code) {
    case 5: return 32;
    case 8: return 256;
    default: return 0;
    }
}

void TControlCardInfo::ParseReplyText(const QString &text)
{
    for (const QString &item : CommonHelper::SplitByComma(text)) {
        // An item needs a key and at least one character of value; a lone "P" leaves the model as
        // it was. "PM8,c2,g5" sets model M8, colour count 2 and 32 grey levels.
        if (item.size() > 1)
            setField(item.at(0), item.mid(1));
    }
}

void TControlCardInfo::setField(QChar key, const QString &value)
{
    switch (key.unicode()) {
    case u'P': SetModel(value); break;
    case u'V': SetVersion(value); break;
    case u'S': SetCardGuid(value.left(GuidLength)); break;
    case u'g': SetGreyLevel(GreyCodeToLevels(StrToInt(value))); break;
    case u'D': SetCapacity(StrToInt64(value)); break;
    case u'c': SetColorCount(StrToInt(value)); break;
    default:
        // The range test must come before the narrowing to char: U+0164 would otherwise be cut to
        // 0x64 and pass as the key 'd'.
        if (key.unicode() < 128 && reportedIndex(char(key.unicode())) >= 0)
            SetReportedValue(char(key.unicode()), StrToInt(value));
        break;
    }
}

QByteArray TControlCardInfo::SaveToBytes() const
{
    ByteWriter writer(BinarySize);
    // 60 bytes of model text and two 4-byte integers make the 68 of BinarySize; LoadFromReader
    // reads them in the same order.
    writer.fixedAnsi(m_model, ModelSize);
    writer.i32(m_colorCount);
    writer.i32(m_greyLevel);
    return writer.take();
}

void TControlCardInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TControlCardInfo::LoadFromReader(ByteReader &reader)
{
    m_model = reader.fixedAnsi(ModelSize);
    m_colorCount = reader.i32();
    m_greyLevel = reader.i32();
}

void TControlCardInfo::Assign(const TControlCardInfo &source)
{
    m_model = source.m_model;
    m_version = source.m_version;
    m_capacity = source.m_capacity;
    m_reported = source.m_reported;
    m_cardGuid = source.m_cardGuid;
    m_colorCount = source.m_colorCount;
    m_greyLevel = source.m_greyLevel;
}
