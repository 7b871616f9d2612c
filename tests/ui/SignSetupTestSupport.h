#pragma once

#include "../comm/CommTestSupport.h"
#include "ControlTestSupport.h"
#include "MainFormTestSupport.h"
#include "ProgramFolder.h"
#include "SCFBinaryFile.h"
#include "uSerialPortProcessor.h"
#include "uSystemConfigHandler.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

// What the sign set-up dialogs need around them: a program folder whose
// settings store holds the default scan set, a card-model table, scripted
// message boxes, the status codes the dialogs post, and short protocol waits.
namespace SignSetupTest {

using CommTest::waitUntil;

// How long one second of a reply delay lasts in these tests: short, yet long
// enough for the simulated card to answer on a busy machine.
inline constexpr int TimeUnitMs = 40;

inline CardModelEntry cardModel(const char *name, int maxWidth, int maxHeight, int maxPixels, int colors, int grey)
{
    CardModelEntry entry = permissiveCardModel(QString::fromLatin1(name));
    entry.MaxWidth = maxWidth;
    entry.MaxHeight = maxHeight;
    entry.MaxPixels = maxPixels;
    entry.ColorCount = colors;
    entry.GreyLevels = grey;
    return entry;
}

// "M8": one and two colours, 2048 × 256 but 262,144 pixels at most; "M16":
// one colour, and full colour with 32 or 256 grey levels; "M32": two colours
// with 32 grey levels only.
inline QList<CardModelEntry> cardModels()
{
    return {cardModel("M8", 2048, 256, 262144, 1, 0),     cardModel("M8", 2048, 256, 262144, 2, 0),
            cardModel("M16", 4096, 512, 1048576, 1, 0),   cardModel("M16", 4096, 512, 1048576, 3, 32),
            cardModel("M16", 4096, 512, 1048576, 3, 256), cardModel("M32", 8192, 1024, 4194304, 2, 32)};
}

class Fixture : public ::testing::Test
{
protected:
    Fixture() : m_timeUnit(TimeUnitMs)
    {
        EXPECT_TRUE(m_folder.isValid());
        EXPECT_TRUE(m_folder.store().SaveScanSetInfo(TScanSetInfo::defaultSet(), -1, TSystemConfigHandler::ssmAdd));
        EXPECT_TRUE(m_folder.writeCardModels(cardModels(), 0x3C));
        m_folder.store().SetStatusPoster([this](int code) {
            std::lock_guard lock(m_lock);
            m_statuses.append(code);
        });
    }
    ~Fixture() override { m_folder.store().SetStatusPoster({}); }

    TSystemConfigHandler &store() { return m_folder.store(); }
    QString configFolder() { return store().GetConfigFolder(); }

    QList<int> statuses()
    {
        std::lock_guard lock(m_lock);
        return m_statuses;
    }
    void clearStatuses()
    {
        std::lock_guard lock(m_lock);
        m_statuses.clear();
    }
    QStringList messages()
    {
        QStringList texts;
        for (const ScriptedUiServices::Message &message : m_ui->messages)
            texts.append(message.text);
        return texts;
    }

    // Adds a scan set to the store; fails the test when it cannot.
    void addScanSet(const TScanSetInfo &scanSet)
    {
        ASSERT_TRUE(store().SaveScanSetInfo(scanSet, -1, TSystemConfigHandler::ssmAdd));
    }

    ScopedUiServices m_ui;

private:
    TestSupport::ScopedProgramFolder m_folder;
    CommTest::ScopedTimeUnit m_timeUnit;
    std::mutex m_lock;
    QList<int> m_statuses;
};

using ::ScopedSerialPorts;

// The user picks item `index` of a list.
inline void choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The user replaces the whole field's text by typing `text`.
inline void typeInto(QWidget *field, const QString &text)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        ControlTest::fieldOf(*spin)->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    if (text.isEmpty())
        ControlTest::pressKey(field, Qt::Key_Backspace, QStringLiteral("\b"));
    for (const QChar c : text)
        ControlTest::typeChar(field, c);
}

// The card's own copy of its sign parameters: the file a card sends back when
// it is asked for "ALL_R.SCF".
inline QByteArray screenParamFileOf(TMonitorInfo &cardSign)
{
    SCFBinaryFile file(cardSign, false);
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

} // namespace SignSetupTest
