/*
 * Pins the numbers of AnimateType to their names, to the display mode list and to the registry
 * that makes effects. A number gives a value, the value gives a name, and the name is what
 * CreateEffect looks up, so a shift in one of them breaks the others. Auto has a number and a name
 * but no registered effect.
 */
#include "EffectTestHelpers.h"
#include "QvError.h"

#include <gtest/gtest.h>

#include <set>

TEST(AnimateType, NumbersFollowTheDisplayModeList)
{
    struct Number
    {
        AnimateType type;
        int ordinal;
        const char *name;
    };
    // The number can't be read off the name: Animator49 is 2 and Animator888 is 49, while
    // Animator06, Animator33 and Animator48 keep their own digits.
    const Number numbers[] = {
        {AnimateType::Auto, 0, "Auto"},           {AnimateType::Animator01, 1, "Animator01"},
        {AnimateType::Animator49, 2, "Animator49"}, {AnimateType::Animator52, 5, "Animator52"},
        {AnimateType::Animator06, 6, "Animator06"}, {AnimateType::Animator33, 33, "Animator33"},
        {AnimateType::Animator48, 48, "Animator48"}, {AnimateType::Animator888, 49, "Animator888"},
        {AnimateType::Animator889, 50, "Animator889"}, {AnimateType::Animator892, 53, "Animator892"},
    };
    for (const Number &n : numbers) {
        EXPECT_EQ(int(n.type), n.ordinal) << n.name;
        EXPECT_EQ(AnimateTypeName(n.type), QString::fromLatin1(n.name));
        EXPECT_EQ(AnimateTypeFromOrdinal(n.ordinal), n.type);
    }
}

TEST(AnimateType, OrdinalsOutsideTheEnumerationHaveNoValue)
{
    // The last value is 53, so 54 is the first number past the end and -1 the first before the
    // start.
    for (int ordinal : {-1, 54, 1000})
        EXPECT_FALSE(AnimateTypeFromOrdinal(ordinal).has_value()) << ordinal;
    EXPECT_TRUE(AnimateTypeName(AnimateType(54)).isEmpty());
}

TEST(AnimateType, DisplayModeListHoldsOrdinalsUpTo52)
{
    const QStringList items = DisplayModeListItems();
    // Items 0 to 52 make 53, so Animator892, number 53, is a valid value without an entry in this
    // list.
    ASSERT_EQ(items.size(), 53);
    EXPECT_EQ(items[0], QStringLiteral("随机显示"));
    EXPECT_EQ(items[1], QStringLiteral("立即显示"));
    EXPECT_EQ(items[2], QStringLiteral("从左到右移入"));
    EXPECT_EQ(items[35], QStringLiteral("盒装展开(矩形展开)"));
    EXPECT_EQ(items[49], QStringLiteral("下沙"));
    EXPECT_EQ(items[52], QStringLiteral("连续上移"));
}

TEST(EffectRegistry, RegistersEveryValueButAuto)
{
    const QStringList names = RegisteredEffectClasses();
    EXPECT_EQ(names.size(), 53);
    EXPECT_FALSE(names.contains(QStringLiteral("Auto")));
    // A set drops duplicates, so an equal size shows that no name is registered twice.
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()).size(), 53u);
    // Starts at 1 to pass over Auto.
    for (int ordinal = 1; ordinal < AnimateTypeCount; ++ordinal) {
        const QString name = AnimateTypeName(AnimateType(ordinal));
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
        EXPECT_NE(CreateEffect(name), nullptr) << name.toStdString();
    }
}

TEST(EffectRegistry, UnknownNamesRaiseTheRegistryError)
{
    // Auto is the name of a value, yet it fails in the same way as an unknown or empty name.
    for (const char *name : {"Auto", "Animator99", "Effect", ""}) {
        try {
            CreateEffect(QString::fromLatin1(name));
            ADD_FAILURE() << "no error for " << name;
        } catch (const QvError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Class %1 not found").arg(QString::fromLatin1(name)));
        }
    }
}
