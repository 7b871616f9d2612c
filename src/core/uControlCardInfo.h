#pragma once

#include "uDataBase.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class ByteReader;

// What is known about a sign's controller card: its model, and what the card
// reported about itself in reply to the card query. Only the model, the
// colour count and the grey level are stored with the sign.
class TControlCardInfo
{
public:
    static constexpr qsizetype BinarySize = 68;
    static constexpr qsizetype ModelSize = 60;
    static constexpr qsizetype GuidLength = 15;
    // The keys of the reported values that are kept but not used.
    static constexpr char ReportedKeys[] = "dwbTIiWH";

    TControlCardInfo();
    TControlCardInfo(const TControlCardInfo &) = delete;
    TControlCardInfo &operator=(const TControlCardInfo &) = delete;

    const QString &Model() const { return m_model; }
    const QString &Version() const { return m_version; }
    // Free capacity in bytes.
    std::int64_t Capacity() const { return m_capacity; }
    const QString &CardGuid() const { return m_cardGuid; }
    // 1 single colour, 2 double colour, 3 full colour.
    std::int32_t ColorCount() const { return m_colorCount; }
    // The grey levels a card reported (32, 256, 0 for none), or the grey code
    // (0, 1, 2) that the sign-parameter dialog stores.
    std::int32_t GreyLevel() const { return m_greyLevel; }
    // The value reported under one of ReportedKeys; 0 for any other key.
    std::int32_t ReportedValue(char key) const;

    void SetModel(const QString &value);
    void SetVersion(const QString &value);
    void SetCapacity(std::int64_t value);
    void SetCardGuid(const QString &value);
    void SetColorCount(std::int32_t value);
    void SetGreyLevel(std::int32_t value);
    // Ignores a key that is not one of ReportedKeys.
    void SetReportedValue(char key, std::int32_t value);

    TNotifyEvent OnChange;

    // A card's grey-level code in replies: 5 → 32 levels, 8 → 256, else 0.
    static std::int32_t GreyCodeToLevels(std::int32_t code);

    // A reply to the card query: comma-separated items whose first character
    // is the key. A value that should be a number and is not raises the
    // conversion error; items read before it keep their new values.
    void ParseReplyText(const QString &text);

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    // The record at `offset`; `size` is the end of `data`. No change is reported.
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // Every value, without change reports; the handler stays.
    void Assign(const TControlCardInfo &source);

private:
    void setField(QChar key, const QString &value);

    QString m_model;
    QString m_version;
    std::int64_t m_capacity = 0;
    std::array<std::int32_t, sizeof(ReportedKeys) - 1> m_reported{};
    QString m_cardGuid;
    std::int32_t m_colorCount = 0;
    std::int32_t m_greyLevel = 0;
};
