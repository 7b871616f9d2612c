#pragma once

#include "ModelTestSupport.h"
#include "ProjectRecords.h"

#include "ProgramFolder.h"
#include "TestSupport.h"
#include "uModelClock.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <vector>

// Helpers of the region-kind tests: golden record parts written field by field,
// a program folder of their own, a fixed "now".
namespace RegionKindsTest {

inline const QString Damaged = QStringLiteral("工程文件已损坏！");

// The 171-byte font record: name as 80 UTF-16 units, size, colour, three styles.
inline QByteArray fontBytes(const QString &name, std::int32_t size, std::int32_t color, std::uint8_t bold,
                            std::uint8_t italic, std::uint8_t underline)
{
    ProjectRecords::Record record(171);
    for (qsizetype i = 0; i < name.size(); ++i) {
        record.u8(2 * i, std::uint8_t(name.at(i).unicode() & 0xFF));
        record.u8(2 * i + 1, std::uint8_t(name.at(i).unicode() >> 8));
    }
    return record.i32(160, size).i32(164, color).u8(168, bold).u8(169, italic).u8(170, underline);
}

inline QByteArray f32Bytes(float value)
{
    return ProjectRecords::le32(std::bit_cast<std::int32_t>(value));
}

using TestSupport::errorOf;

// A region of `Kind` without canvas at (0, 0), 32 × 16, in a program area of
// 128 × 32.
template <typename Kind>
std::unique_ptr<Kind> makeKind()
{
    TRegionBaseInfo place;
    place.SetX(0);
    place.SetY(0);
    place.SetWidth(32);
    place.SetHeight(16);
    return std::make_unique<Kind>(nullptr, &place, nullptr, 128, 32);
}

// A region of `Kind` that has read `record`.
template <typename Kind>
std::unique_ptr<Kind> loadKind(const QByteArray &record)
{
    auto region = makeKind<Kind>();
    region->LoadFromBytes(record, 0, record.size());
    return region;
}

// A settings store on a temporary program folder (with its Project folder),
// installed for the object's lifetime.
using TestSupport::ScopedProgramFolder;

// The model's "now" for the object's lifetime.
class ScopedNow
{
public:
    explicit ScopedNow(const QDateTime &now) : m_now(now)
    {
        m_previous = ModelClock::Install([this] { return m_now; });
    }
    ~ScopedNow() { ModelClock::Install(m_previous); }

private:
    QDateTime m_now;
    ModelClock::Source m_previous;
};

// A setter applied with a value different from the default.
struct SetterCase
{
    const char *name;
    std::function<void(TRegionInfo &)> set;
    // false: reports every call (a font) or none (the watch style).
    bool comparesFirst = true;
    bool reportsChange = true;
};

template <typename Kind>
SetterCase setter(const char *name, std::function<void(Kind &)> set, bool comparesFirst = true,
                  bool reportsChange = true)
{
    return {name, [set](TRegionInfo &region) { set(static_cast<Kind &>(region)); }, comparesFirst, reportsChange};
}

// The setters of one kind, each tried on a new region with a canvas.
struct SetterTable
{
    const char *kind;
    std::function<std::unique_ptr<TRegionInfo>(QObject *owner)> make;
    std::vector<SetterCase> setters;
};

template <typename Kind>
std::function<std::unique_ptr<TRegionInfo>(QObject *)> maker()
{
    return [](QObject *owner) { return std::make_unique<Kind>(owner, nullptr, nullptr, 128, 32); };
}

// Each setter reports one change and repaints for a new value; the comparing
// ones do nothing when the same value comes again.
inline void expectSettersReportAndRepaint(const SetterTable &table)
{
    ModelTest::FakeViews views;
    for (const SetterCase &c : table.setters) {
        SCOPED_TRACE(testing::Message() << table.kind << "::" << c.name);
        std::unique_ptr<TRegionInfo> region = table.make(&views.Panel);
        ModelTest::ChangeCounter changes;
        region->SetOnChange(changes.handler());
        ModelTest::FakeCanvas *canvas = views.last();
        const int repaints = canvas->Repaints;
        const int calls = c.comparesFirst ? 1 : 2;

        c.set(*region);
        c.set(*region);
        EXPECT_EQ(changes.count, c.reportsChange ? calls : 0);
        EXPECT_EQ(canvas->Repaints, repaints + calls);
    }
}

} // namespace RegionKindsTest
