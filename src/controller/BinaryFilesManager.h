#pragma once

#include "uColorFilter.h"

#include <cstdint>

class TMonitorInfo;

// The two process-wide switches the card-file writers read: the byte order of
// matrix words and whether the container builds its members in both orders.
// Only one thread builds card files at a time; a build sets the switches from
// the display it builds (BuildSettings) instead of relying on what was set
// last.
class BinaryFilesManager
{
public:
    // 1: the container builds every member twice, with big-endian and with
    // little-endian matrix words.
    std::uint8_t MakeBothVariants = 0;
    // 1: matrix words are written high byte first, else low byte first.
    std::uint8_t BigEndianWords = 0;

    // Sets both switches for its lifetime and puts back what was there.
    class SettingsGuard
    {
    public:
        SettingsGuard(BinaryFilesManager &manager, std::uint8_t makeBothVariants, std::uint8_t bigEndianWords);
        ~SettingsGuard();
        SettingsGuard(const SettingsGuard &) = delete;
        SettingsGuard &operator=(const SettingsGuard &) = delete;

    private:
        BinaryFilesManager &m_manager;
        std::uint8_t m_savedMakeBothVariants;
        std::uint8_t m_savedBigEndianWords;
    };
};

// The one manager of the process, made on first use.
BinaryFilesManager &GetBinaryFilesManager();

// Everything process-wide that building a display's card files reads, taken
// from that display's sign for the guard's lifetime: the word order of its
// card model (or both orders), and the colour filter's colours and threshold.
class BuildSettings
{
public:
    enum Variants { CardWordOrder, BothWordOrders };

    BuildSettings(const TMonitorInfo &sign, Variants variants);
    BuildSettings(const BuildSettings &) = delete;
    BuildSettings &operator=(const BuildSettings &) = delete;

private:
    BinaryFilesManager::SettingsGuard m_files;
    TColorFilter::SettingsGuard m_colors;
};
