#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Effect;

// The numbers of the entry effects. Each value is named after the class that
// previews it; the ordinal is a region's display mode, the index of the
// display-mode list and the number the card receives.
enum class AnimateType : int {
    Auto = 0, // random: resolved by the region before playing, has no class
    Animator01 = 1,
    Animator49,
    Animator50,
    Animator51,
    Animator52,
    Animator06,
    Animator07,
    Animator08,
    Animator09,
    Animator10,
    Animator11,
    Animator12,
    Animator13,
    Animator14,
    Animator15,
    Animator16,
    Animator17,
    Animator18,
    Animator19,
    Animator20,
    Animator21,
    Animator22,
    Animator23,
    Animator24,
    Animator25,
    Animator26,
    Animator27,
    Animator28,
    Animator29,
    Animator30,
    Animator31,
    Animator32,
    Animator33,
    Animator34,
    Animator35,
    Animator36,
    Animator37,
    Animator38,
    Animator39,
    Animator40,
    Animator41,
    Animator42,
    Animator43,
    Animator44,
    Animator45,
    Animator46,
    Animator47,
    Animator48,
    Animator888,
    Animator889,
    Animator890,
    Animator891,
    Animator892, // only for flash-border sides; not in the display-mode list
};

inline constexpr int AnimateTypeCount = 54;
// The display-mode list holds the ordinals 0 … 52.
inline constexpr int DisplayModeCount = 53;

// The value of an ordinal read from a file or a list; nothing outside 0 … 53.
std::optional<AnimateType> AnimateTypeFromOrdinal(int ordinal);

// The value's name, which is also the name of the class that plays it; empty
// for a number outside the enumeration.
QString AnimateTypeName(AnimateType type);

// The Chinese default texts of the display-mode list, ordinals 0 … 52.
QStringList DisplayModeListItems();

// Every registered effect class name: all values except Auto.
QStringList RegisteredEffectClasses();

// Makes a new effect of the registered class with that name; raises QvError
// "Class %s not found" for any other name (Auto included).
std::unique_ptr<Effect> CreateEffect(const QString &className);
