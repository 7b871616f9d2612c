#pragma once

class QLocale;

// The system's default language as a Windows language identifier (LCID), the
// number that LanguageCodes.ini maps to a culture code: 2052 for zh-CN, 1028
// for zh-TW, 1033 for en-US. Locales come from QLocale; a small table gives
// their identifiers.
namespace SystemLanguage {

inline constexpr int EnglishUnitedStates = 1033;

// The identifier of a locale: by language and territory, else by language
// alone, else English (United States), the language every user can be
// offered.
int languageIdOf(const QLocale &locale);

// The identifier of QLocale::system().
int systemDefaultLanguageId();

} // namespace SystemLanguage
