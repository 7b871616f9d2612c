#pragma once

#include "ModelTestSupport.h"
#include "ProgramFolder.h"
#include "TestCardModels.h"
#include "TestSupport.h"
#include "uRegionKinds.h"
#include "uScanSetInfo.h"
#include "uSystemConfigHandler.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

// What displays and project files need around them: a program folder with a
// settings store and a card-model table, installed while the environment
// lives. The shared colour filter, which signs set while they are read, is
// restored afterwards.
namespace ProjectTest {

inline const QString Damaged = QStringLiteral("工程文件已损坏！");

// The fixture table's models: "M8" (programs 4, regions 6 per program, per kind
// texts 3, pictures 2, clocks 2, watches 1, flash texts 1, timings 1,
// temperatures 1, no overlapping regions, at most 1024 × 256) and "OVL" (the
// same, overlapping allowed, at most 512 × 512).
inline CardModelEntry fixtureModel(const char *name, int maxWidth, int maxHeight, bool overlapping)
{
    CardModelEntry model = TestCardModels::sized(QString::fromLatin1(name), maxWidth, maxHeight);
    model.MaxPrograms = 4;
    model.MaxRegions = 6;
    model.MaxTexts = 3;
    model.MaxPictures = 2;
    model.MaxClocks = 2;
    model.MaxWatches = 1;
    model.MaxFlashTexts = 1;
    model.MaxTimings = 1;
    model.MaxTempretures = 1;
    model.AllowOverlappingRegions = overlapping;
    return model;
}
inline QList<CardModelEntry> fixtureModels()
{
    return {fixtureModel("M8", 1024, 256, false), fixtureModel("OVL", 512, 512, true)};
}

class Environment
{
public:
    explicit Environment(const QList<CardModelEntry> &models = fixtureModels())
    {
        EXPECT_TRUE(m_folder.isValid());
        EXPECT_TRUE(m_folder.store().SaveScanSetInfo(TScanSetInfo::defaultSet(), -1, TSystemConfigHandler::ssmAdd));
        EXPECT_TRUE(m_folder.writeCardModels(models, 0x3C));
    }

    QString projectFolder() const { return m_folder.projectFolder(); }
    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

private:
    TestSupport::ScopedProgramFolder m_folder;
};

// The seven real region kinds while it lives.
class ScopedRealKinds : public ModelTest::ScopedKindRegistrations
{
public:
    ScopedRealKinds() { RegisterRegionKinds(); }
};

using TestSupport::errorOf;

using TestSupport::readFile;
using TestSupport::writeFile;

} // namespace ProjectTest
