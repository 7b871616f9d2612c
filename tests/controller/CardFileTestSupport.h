#pragma once

#include "../core/RecordTestSupport.h"

#include "BufferManager.h"
#include "IBuffer.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

// The 10-byte header of a card file, laid out by hand.
inline void putCardFileHeader(GoldenRecord &golden, const char *tag, std::uint32_t totalLength)
{
    golden.text(0, tag).u8(3, 1).le(4, totalLength, 4).u16(8, 0);
}

// A file name as the card stores it: 16 bytes, zero-filled.
inline QByteArray fixedName(const QString &name)
{
    QByteArray bytes = name.toLatin1();
    bytes.resize(16, '\0');
    return bytes;
}

// Card-file tests run against a settings store in a temporary program folder
// (holding the default scan set) and the shipped card-model table; the shared
// colour filter is put back afterwards.
class CardFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(store().AddDefaultScanSet());
        const QString shipped = QDir(TestSupport::appDir()).filePath(QStringLiteral("config"));
        ASSERT_FALSE(m_folder.installCardModels(shipped).Models().isEmpty());
    }

    TSystemConfigHandler &store() { return m_folder.store(); }

    // The buffer's content: its first Size bytes.
    static QByteArray contentOf(const IBuffer &buffer) { return BufferManager::BufferToBytes(buffer); }

private:
    TestSupport::ScopedProgramFolder m_folder;
};
