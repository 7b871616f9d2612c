#pragma once

#include "../core/RecordTestSupport.h"

#include "BufferManager.h"
#include "IBuffer.h"
#include "TestSupport.h"
#include "uCardModelInfo.h"
#include "uColorFilter.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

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
        m_savedFilter = GetColorFilter();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("config")));
        m_store = std::make_unique<TSystemConfigHandler>(m_folder.path());
        ASSERT_TRUE(m_store->AddDefaultScanSet());
        TSystemConfigHandler::SetInstance(m_store.get());
        m_cardModels = std::make_unique<TCardModelInfoHandler>(
            QDir(TestSupport::appDir()).filePath(QStringLiteral("config")));
        ASSERT_FALSE(m_cardModels->Models().isEmpty());
        TCardModelInfoHandler::SetInstance(m_cardModels.get());
    }

    void TearDown() override
    {
        TCardModelInfoHandler::SetInstance(nullptr);
        TSystemConfigHandler::SetInstance(nullptr);
        GetColorFilter() = m_savedFilter;
    }

    TSystemConfigHandler &store() { return *m_store; }

    // The buffer's content: its first Size bytes.
    static QByteArray contentOf(const IBuffer &buffer) { return BufferManager::BufferToBytes(buffer); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TSystemConfigHandler> m_store;
    std::unique_ptr<TCardModelInfoHandler> m_cardModels;
    TColorFilter m_savedFilter;
};
