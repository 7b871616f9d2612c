#pragma once

#include "Mebibytes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// One 309-byte record of the card-model table, kept whole so that every byte
// the card-file builders and the display's checks read stays available. In
// memory the grey field holds the grey code (1 for 32 levels, 2 for 256, else
// 0), not the levels the file stores. A default record is all zero.
class TCardModelInfo
{
public:
    static constexpr int RecordSize = 309;
    // The model name: UTF-16LE in the first 200 bytes, zero-terminated unless it fills them.
    static constexpr int NameUnits = 100;
    static constexpr int GreyOffset = 220;

    TCardModelInfo() = default;
    // `record` holds RecordSize bytes in memory form; a shorter one is zero-filled.
    static TCardModelInfo fromBytes(const QByteArray &record);

    std::int32_t MaxWidth() const { return int32At(200); }
    std::int32_t MaxHeight() const { return int32At(204); }
    std::int32_t MaxPixels() const { return int32At(208); }
    std::int32_t ColorCount() const { return int32At(212); } // 1 single, 2 double, 3 full colour
    std::int32_t GreyCode() const { return int32At(GreyOffset); }
    std::int64_t MemorySize() const;                         // in KB
    std::int32_t MaxPrograms() const { return int32At(236); }
    std::int32_t MaxRegions() const { return int32At(240); } // per program
    bool AllowDynamicBackground() const { return m_bytes[252] != 0; }
    bool AllowFlashText() const { return m_bytes[255] != 0; }
    std::int32_t MaxFlashTexts() const { return int32At(256); }
    bool AllowPicture() const { return m_bytes[260] != 0; }
    std::int32_t MaxPictures() const { return int32At(261); }
    bool AllowText() const { return m_bytes[265] != 0; }
    std::int32_t MaxTexts() const { return int32At(266); }
    bool AllowWatch() const { return m_bytes[270] != 0; }
    std::int32_t MaxWatches() const { return int32At(271); }
    bool AllowClock() const { return m_bytes[275] != 0; }
    std::int32_t MaxClocks() const { return int32At(276); }
    std::int32_t MaxTimings() const { return int32At(281); }
    std::int32_t MaxTempretures() const { return int32At(287); }
    // Regions of a program may overlap.
    bool allowsOverlappingRegions() const { return m_bytes[296] != 0; }
    // The card takes matrix words high byte first.
    std::uint8_t BigEndianWords() const { return m_bytes[301]; }

    // The memory in bytes, computed in 64 bits: 0 for a size that is not
    // positive, saturated for absurd sizes.
    std::int64_t capacityBytes() const;
    // All three size limits above zero: a model a sign can use.
    bool isUsable() const { return MaxWidth() > 0 && MaxHeight() > 0 && MaxPixels() > 0; }

    // Any byte of the record; 0 outside it.
    std::uint8_t byteAt(int offset) const;
    const std::array<std::uint8_t, RecordSize> &bytes() const { return m_bytes; }

    friend bool operator==(const TCardModelInfo &, const TCardModelInfo &) = default;

private:
    std::int32_t int32At(int offset) const;

    std::array<std::uint8_t, RecordSize> m_bytes{};
};

// The record's model name, cut at its first zero character.
QString GetCardModelName(const TCardModelInfo &record);

// The card-model table of config/CardModels.dll: what each controller card
// can do. Read once when the main window is created and only read afterwards,
// also from the send and export threads. A missing or damaged file (or one
// that is no regular file or larger than MaxFileSize) leaves the table empty,
// which the main window treats as fatal.
//
// The file: byte 0 a key K; byte 1 the XOR of every byte from offset 2 on;
// bytes 2..5 the record count (int32 little-endian) and then the records,
// every byte XORed with K.
class TCardModelInfoHandler
{
public:
    // Over three thousand models; a larger file is no table of ours.
    static constexpr qint64 MaxFileSize = MiB;

    // Reads <configFolder>/CardModels.dll.
    explicit TCardModelInfoHandler(const QString &configFolder);

    TCardModelInfoHandler(const TCardModelInfoHandler &) = delete;
    TCardModelInfoHandler &operator=(const TCardModelInfoHandler &) = delete;
    ~TCardModelInfoHandler();

    void LoadFromFile();

    // Each usable model name once (case ignored), in file order.
    const QStringList &ModelNames() const { return m_modelNames; }
    // Every record, in file order.
    const QList<TCardModelInfo> &Models() const { return m_models; }

    // Fills `strings` with the colour-mode names of the language, cut to the
    // largest colour count of the model's records; returns that count (0 for
    // a model the table does not hold, which leaves every name).
    int GetColorModeList(const QString &modelName, QStringList &strings) const;
    // Colour-mode name `index` (0 single colour); empty outside the list.
    QString GetColorModeName(int index) const;

    // The first record with this name, colour count and grey code; else the
    // first record with this name; else an all-zero record. Grey levels as a
    // card reports them (32, 256) count as their codes (1, 2).
    TCardModelInfo FindCardModel(const QString &name, int colorCount, int greyCode) const;
    // The first record with this name into `info`; false, leaving it, when none.
    bool FindCardModelByName(const QString &name, TCardModelInfo &info) const;
    // Record `index` of Models() into `info`; false, leaving it, outside the list.
    bool GetCardModelByIndex(int index, TCardModelInfo &info) const;

    // The table installed by the main window, or, before that and after it is
    // gone, an empty one.
    static const TCardModelInfoHandler &Instance();
    // Installs `handler` (not owned; null removes it). A table removes itself
    // when it is destroyed.
    static void SetInstance(const TCardModelInfoHandler *handler);

private:
    TCardModelInfoHandler() = default;

    void readTable(const QByteArray &file);

    QString m_fileName;
    QStringList m_modelNames;
    QList<TCardModelInfo> m_models;
};
