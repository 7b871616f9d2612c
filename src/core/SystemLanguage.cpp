/*
 * Turns a locale into a numeric language identifier by scanning a constant table from the top and
 * returning the first row that fits; the system default is the same lookup run on the system
 * locale.
 */
#include "SystemLanguage.h"

#include <QLocale>

namespace {

struct LocaleId
{
    QLocale::Language language;
    QLocale::Territory territory; // AnyTerritory: the language's usual identifier
    int id;
};

// Territory-specific rows come before the row of their language.
const LocaleId LocaleIds[] = {
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Chinese, QLocale::AnyTerritory, 2052},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::India, 16393},
    {QLocale::English, QLocale::AnyTerritory, 1033},
    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
    {QLocale::German, QLocale::AnyTerritory, 1031},
    {QLocale::French, QLocale::AnyTerritory, 1036},
    {QLocale::Spanish, QLocale::AnyTerritory, 3082},
    {QLocale::Italian, QLocale::AnyTerritory, 1040},
    {QLocale::Russian, QLocale::AnyTerritory, 1049},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Portuguese, QLocale::AnyTerritory, 1046},
};

} // namespace

namespace SystemLanguage {

int languageIdOf(const QLocale &locale)
{
    for (const LocaleId &row : LocaleIds) {
        if (row.language != locale.language())
            continue;
        // The first fit wins, so an AnyTerritory row placed above a territory row of its language
        // would hide it. Chinese in Taiwan passes over the China row and returns 1028; German in
        // Austria has no row of its own and gets 1031.
        if (row.territory == locale.territory() || row.territory == QLocale::AnyTerritory)
            return row.id;
    }
    // Reached only when no row has the language, as for Dutch, which gives 1033.
    return EnglishUnitedStates;
}

int systemDefaultLanguageId()
{
    return languageIdOf(QLocale::system());
}

} // namespace SystemLanguage
