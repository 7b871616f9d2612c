#pragma once

#include "BinaryFileBase.h"
#include "ClassCast.h"

class BinaryMatrixInfo;
class ClockBinaryMatrixInfo;
class DialBinaryMatrixInfo;
class DynamicBinaryMatrixInfo;
class HyperTextMatrixInfo;
class TempretureBinaryMatrixInfo;
class TimingBinaryMatrixInfo;

// The region file ("ACF"): a content-type word that tells the card how to
// show the region, the region's rectangle and border, and the data of its
// kind. Each kind writes one matrix description, which it keeps without
// owning it; its Length is the description's DataSize. Offsets in the body
// are 32-bit placeholders back-patched to where their data begins; the border
// pages always come last. None of the kinds can be read.
class ACFBinaryFile : public BinaryFileBase
{
protected:
    ACFBinaryFile() : BinaryFileBase("ACF", 0) {}

    // Raises "NotImplemented".
    void ReadBody(IBuffer &buffer) override;
};

// A kind that writes descriptions of class Info.
template <typename Info>
class ACFKindFile : public ACFBinaryFile
{
protected:
    // Raises `missingText` without a description and the invalid-cast error
    // for a description of another class.
    ACFKindFile(const BinaryMatrixInfo *description, const QString &missingText)
        : m_info(describedBy(description, missingText))
    {
        setLength(m_info.DataSize);
    }

    const Info &m_info;

private:
    static const Info &describedBy(const BinaryMatrixInfo *description, const QString &missingText)
    {
        const Info *info = ClassCast<const Info>(description);
        if (!info)
            throw QvError(missingText);
        return *info;
    }
};

// Content type 1: the pages of a text or picture-and-text region.
class TeleTextACFBinaryFile : public ACFKindFile<HyperTextMatrixInfo>
{
public:
    static constexpr std::uint16_t ContentType = 1;
    // Raises "图文二进制模型参数没有设置" without a description and the
    // invalid-cast error for a description of another class.
    explicit TeleTextACFBinaryFile(const BinaryMatrixInfo *description);

protected:
    void WriteBody(IBuffer &buffer) override;
};

// Content type 2: a digital clock.
class ClockACFBinaryFile : public ACFKindFile<ClockBinaryMatrixInfo>
{
public:
    static constexpr std::uint16_t ContentType = 2;
    // Raises "时钟二进制模型参数没有设置" without a description.
    explicit ClockACFBinaryFile(const BinaryMatrixInfo *description);

protected:
    void WriteBody(IBuffer &buffer) override;
};

// Content type 3: a watch dial with its hand images.
class DialACFBinaryFile : public ACFKindFile<DialBinaryMatrixInfo>
{
public:
    static constexpr std::uint16_t ContentType = 3;
    // Raises "表盘二进制模型参数没有设置" without a description.
    explicit DialACFBinaryFile(const BinaryMatrixInfo *description);

protected:
    void WriteBody(IBuffer &buffer) override;
};

// Content type 4: a count-down or count-up timer.
class TimingACFBinaryFile : public ACFKindFile<TimingBinaryMatrixInfo>
{
public:
    static constexpr std::uint16_t ContentType = 4;
    // Raises "计时二进制模型参数没有设置" without a description.
    explicit TimingACFBinaryFile(const BinaryMatrixInfo *description);

protected:
    void WriteBody(IBuffer &buffer) override;
};

// Content type 7: flash text, a card-side animation script.
class DynamicTextACFBinaryFile : public ACFKindFile<DynamicBinaryMatrixInfo>
{
public:
    static constexpr std::uint16_t ContentType = 7;
    // Raises "炫动字二进制模型参数没有设置" without a description.
    explicit DynamicTextACFBinaryFile(const BinaryMatrixInfo *description);

protected:
    void WriteBody(IBuffer &buffer) override;
};

// Content type 8: a temperature read-out.
class TempretureACFBinaryFile : public ACFKindFile<TempretureBinaryMatrixInfo>
{
public:
    static constexpr std::uint16_t ContentType = 8;
    // Raises "温度二进制模型参数没有设置" without a description.
    explicit TempretureACFBinaryFile(const BinaryMatrixInfo *description);

protected:
    void WriteBody(IBuffer &buffer) override;
};
