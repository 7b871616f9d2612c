#pragma once

#include "QvError.h"

#include "uDataBase.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Expected record bytes laid out by hand at documented offsets, independent of
// the writers under test.
class GoldenRecord
{
public:
    explicit GoldenRecord(qsizetype size) : m_bytes(size, '\0') {}

    GoldenRecord &u8(qsizetype offset, std::uint8_t value)
    {
        m_bytes[offset] = char(value);
        return *this;
    }
    GoldenRecord &le(qsizetype offset, std::uint64_t value, int byteCount)
    {
        for (int i = 0; i < byteCount; ++i)
            m_bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    GoldenRecord &u16(qsizetype offset, std::uint16_t value) { return le(offset, value, 2); }
    GoldenRecord &i32(qsizetype offset, std::int32_t value) { return le(offset, std::uint32_t(value), 4); }
    GoldenRecord &f32(qsizetype offset, float value) { return le(offset, std::bit_cast<std::uint32_t>(value), 4); }
    GoldenRecord &f64(qsizetype offset, double value) { return le(offset, std::bit_cast<std::uint64_t>(value), 8); }
    // Raw bytes (text already in the code page), without a terminator.
    GoldenRecord &raw(qsizetype offset, const QByteArray &bytes)
    {
        std::memcpy(m_bytes.data() + offset, bytes.constData(), std::size_t(bytes.size()));
        return *this;
    }
    GoldenRecord &text(qsizetype offset, const char *latin1) { return raw(offset, QByteArray(latin1)); }

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The records of new objects, field by field at their documented offsets
// from `base`; shared by the tests of the records and of the sign that nests them.
inline void putDefaultDisplayInfo(GoldenRecord &golden, qsizetype base)
{
    golden.i32(base + 10, 15).u16(base + 32, 0x3FFE).u16(base + 34, 0x3FFE);
}

inline void putDefaultCommunication(GoldenRecord &golden, qsizetype base)
{
    golden.i32(base + 0, 6).i32(base + 4, 512).i32(base + 8, 0);
    const qsizetype serial = base + 12, network = base + 36, gprs = base + 220;
    golden.text(serial, "COM1").i32(serial + 20, 57600);
    golden.text(network, "192.168.1.133").i32(network + 60, 5050);
    golden.text(network + 64, "192.168.1.1").text(network + 124, "255.255.255.0");
    golden.text(gprs + 20, "127.0.0.1").i32(gprs + 80, 6060).text(gprs + 84, "admin").text(gprs + 124, "735");
    golden.u8(gprs + 164, 0);
}

inline void putDefaultCardFacts(GoldenRecord &golden, qsizetype base)
{
    golden.text(base, "M8").i32(base + 60, 0).i32(base + 64, 0);
}

// The error of a project file whose records run past the end of its data.
inline QString projectDamagedText()
{
    return QString::fromUtf8("工程文件已损坏！");
}

// Runs `action` and checks it raised QvError carrying `message`.
template <typename Action>
void expectQvError(Action &&action, const QString &message, const std::string &context = {})
{
    try {
        action();
        ADD_FAILURE() << "no error raised " << context;
    } catch (const QvError &error) {
        EXPECT_EQ(error.message(), message) << context;
    }
}

// Runs `action` and checks it raised the conversion error naming `badValue`.
template <typename Action>
void expectConversionError(Action &&action, const QString &badValue, const std::string &context = {})
{
    try {
        action();
        ADD_FAILURE() << "no error raised " << context;
    } catch (const QvError &error) {
        EXPECT_TRUE(error.message().contains(badValue)) << context << ": " << error.what();
    }
}

// The change reports an object sent, in order, with their senders.
struct ChangeLog
{
    std::vector<void *> senders;
    TNotifyEvent handler()
    {
        return [this](void *sender) { senders.push_back(sender); };
    }
    int count() const { return int(senders.size()); }
};
