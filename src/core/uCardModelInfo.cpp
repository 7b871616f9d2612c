/*
 * Decodes the masked card-model table into 309-byte records and answers lookups by name, colour
 * count and grey code. LoadFromFile reads the file and passes it to readTable, which checks it,
 * unmasks it and appends the records one by one. The lookups then scan m_models in file order, so
 * the first match wins. Records stay raw bytes, and the numeric getters decode their field at each
 * call. Instance reaches the installed table through an atomic pointer that owns nothing, so that
 * table has to live as long as its users hold the reference.
 */
#include "uCardModelInfo.h"

#include "ByteStream.h"
#include "LanguageHandler.h"
#include "QvError.h"
#include "SafeFile.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// Key, check byte and the 32-bit count: six bytes with a matching check byte are enough for a
// table of no records.
constexpr int HeaderSize = 6;

std::atomic<const TCardModelInfoHandler *> installedTable{nullptr};

// The file stores grey levels; lookups and readers work with codes.
std::int32_t greyLevelsToCode(std::int32_t value)
{
    // A stored 1 or 2 is not a grey level and becomes 0, so this must run exactly once per record.
    switch (value) {
    case 32:
        return 1;
    case 256:
        return 2;
    default:
        return 0;
    }
}

// A card reports grey levels; the table's codes 0..2 pass unchanged.
int greyCodeOf(int value)
{
    // Codes 1 and 2 have to bypass greyLevelsToCode, which would turn them into 0; a negative
    // value counts as 0.
    return value == 32 || value == 256 ? greyLevelsToCode(value) : std::max(value, 0);
}

std::uint8_t checkXor(const QByteArray &file)
{
    std::uint8_t x = 0;
    // Starts behind the key and the check byte itself, and runs over the bytes as stored, so it
    // has to be given the file before unmasking.
    for (qsizetype i = 2; i < file.size(); ++i)
        x ^= std::uint8_t(file.at(i));
    return x;
}

QByteArray unmasked(QByteArray bytes, std::uint8_t key)
{
    for (char &b : bytes)
        b = char(std::uint8_t(b) ^ key);
    return bytes;
}

} // namespace

TCardModelInfo TCardModelInfo::fromBytes(const QByteArray &record)
{
    TCardModelInfo info;
    // A longer array is cut at RecordSize; after a shorter one the rest stays zero because m_bytes
    // is zero-initialised.
    std::copy_n(record.constBegin(), std::min<qsizetype>(record.size(), RecordSize), info.m_bytes.begin());
    return info;
}

std::int32_t TCardModelInfo::int32At(int offset) const
{
    // Some fields start at odd offsets, such as 261, so the value is read through a ByteReader and
    // not through a cast pointer.
    ByteReader reader(reinterpret_cast<const char *>(m_bytes.data()), RecordSize, QString());
    reader.seek(offset);
    return reader.i32();
}

std::int64_t TCardModelInfo::MemorySize() const
{
    ByteReader reader(reinterpret_cast<const char *>(m_bytes.data()), RecordSize, QString());
    // The eight bytes 228 to 235, ending just before MaxPrograms.
    reader.seek(228);
    return reader.i64();
}

std::int64_t TCardModelInfo::capacityBytes() const
{
    // Comparing with the limit before multiplying avoids signed overflow: 2048 KB gives 2097152
    // bytes, while anything above 9007199254740991 KB gives the largest 64-bit value.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1024;
    const std::int64_t kb = MemorySize();
    if (kb <= 0)
        return 0;
    return kb > limit ? std::numeric_limits<std::int64_t>::max() : kb * 1024;
}

std::uint8_t TCardModelInfo::byteAt(int offset) const
{
    return offset >= 0 && offset < RecordSize ? m_bytes[std::size_t(offset)] : 0;
}

QString GetCardModelName(const TCardModelInfo &record)
{
    ByteReader reader(reinterpret_cast<const char *>(record.bytes().data()), TCardModelInfo::RecordSize, QString());
    return reader.fixedUtf16(TCardModelInfo::NameUnits);
}

TCardModelInfoHandler::TCardModelInfoHandler(const QString &configFolder)
    : m_fileName(QDir(configFolder).filePath(QStringLiteral("CardModels.dll")))
{
    LoadFromFile();
}

TCardModelInfoHandler::~TCardModelInfoHandler()
{
    const TCardModelInfoHandler *self = this;
    // Clears the pointer only while it still names this table; one installed later stays. The
    // exchange writes the current pointer into its first argument on failure, hence the local
    // variable.
    installedTable.compare_exchange_strong(self, nullptr);
}

const TCardModelInfoHandler &TCardModelInfoHandler::Instance()
{
    // Built by the private default constructor, which reads no file, so callers get a usable
    // reference even when nothing is installed.
    static const TCardModelInfoHandler empty;
    const TCardModelInfoHandler *table = installedTable.load();
    return table ? *table : empty;
}

void TCardModelInfoHandler::SetInstance(const TCardModelInfoHandler *handler)
{
    installedTable.store(handler);
}

void TCardModelInfoHandler::LoadFromFile()
{
    // readTable returns quietly on a wrong check byte, so without this a reload would keep the old
    // records.
    m_models.clear();
    m_modelNames.clear();
    try {
        readTable(SafeFile::read(m_fileName, MaxFileSize));
    } catch (const QvError &) {
        // A missing, unreadable or damaged table is no table: the main window reports it.
        m_models.clear();
        // A failure after some records were appended would otherwise leave part of a table.
        m_modelNames.clear();
    }
}

void TCardModelInfoHandler::readTable(const QByteArray &file)
{
    // The size test comes first because the check byte is read from offset 1.
    if (file.size() < HeaderSize || (checkXor(file) ^ std::uint8_t(file.at(1))) != 0)
        return;
    const auto key = std::uint8_t(file.at(0));
    const QByteArray plain = unmasked(file.mid(2), key);
    ByteReader reader(plain, QStringLiteral("The card-model table is damaged."));
    const qsizetype count = reader.checkedCount(reader.i32(), TCardModelInfo::RecordSize);
    for (qsizetype i = 0; i < count; ++i) {
        // Rebuilds the record in memory form: 220 bytes as they are, the four grey bytes
        // converted, then the remaining 85. Each read advances the reader, so the order must match
        // the file.
        ByteWriter record(TCardModelInfo::RecordSize);
        record.bytes(reader.bytes(TCardModelInfo::GreyOffset));
        record.i32(greyLevelsToCode(reader.i32()));
        record.bytes(reader.bytes(TCardModelInfo::RecordSize - TCardModelInfo::GreyOffset - 4));
        const TCardModelInfo info = TCardModelInfo::fromBytes(record.data());
        m_models.append(info);
        const QString name = GetCardModelName(info);
        // Only the name list leaves out unusable models and repeated names; m_models keeps each
        // record, so its indexes follow the file.
        if (info.isUsable() && !m_modelNames.contains(name, Qt::CaseInsensitive))
            m_modelNames.append(name);
    }
}

int TCardModelInfoHandler::GetColorModeList(const QString &modelName, QStringList &strings) const
{
    strings.clear();
    TLanguageHandler::Instance().GetColorTypeList(strings);
    int largest = 0;
    for (const TCardModelInfo &model : m_models) {
        if (GetCardModelName(model) == modelName)
            largest = std::max(largest, int(model.ColorCount()));
    }
    // Only ever shortens: a count of 2 keeps the first two names, while a count beyond the list
    // would make resize add empty ones.
    if (largest >= 1 && largest < strings.size())
        strings.resize(largest);
    return largest;
}

QString TCardModelInfoHandler::GetColorModeName(int index) const
{
    // The bound keeps the cast below from wrapping: 200 would become -56.
    if (index < 0 || index > std::numeric_limits<std::int8_t>::max())
        return {};
    return TLanguageHandler::Instance().GetColorTypeName(std::int8_t(index));
}

TCardModelInfo TCardModelInfoHandler::FindCardModel(const QString &name, int colorCount, int greyCode) const
{
    const int colors = std::max(colorCount, 0);
    const int grey = greyCodeOf(greyCode);
    for (const TCardModelInfo &model : m_models) {
        if (model.ColorCount() == colors && model.GreyCode() == grey && GetCardModelName(model) == name)
            return model;
    }
    // The result of the search by name can be ignored, since a miss leaves info all zero, for
    // which isUsable is false.
    TCardModelInfo info;
    FindCardModelByName(name, info);
    return info;
}

bool TCardModelInfoHandler::FindCardModelByName(const QString &name, TCardModelInfo &info) const
{
    for (const TCardModelInfo &model : m_models) {
        if (GetCardModelName(model) == name) {
            info = model;
            return true;
        }
    }
    return false;
}

bool TCardModelInfoHandler::GetCardModelByIndex(int index, TCardModelInfo &info) const
{
    if (index < 0 || index >= m_models.size())
        return false;
    info = m_models.at(index);
    return true;
}
