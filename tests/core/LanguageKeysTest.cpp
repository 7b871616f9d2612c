#include "LanguageHandler.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace {

// A text the code looks up: its section ("Messages" or a window's class)
// and its key below it.
using TextKey = std::pair<QString, QString>;

// Every key the sources pass as a literal to a text lookup: MessageText,
// MessageError, GetMessage and FormatMessage for section "Messages",
// SectionText, CaptionText, GetClassText and FormatClassText with a literal section. A key
// built at run time ("Comm." + a scan set's name) is not one of them.
QSet<TextKey> keysTheCodeUses()
{
    static const QRegularExpression messageCall(
        QString::fromLatin1(R"re(\b(?:MessageText|MessageError)\(\s*"([^"]+)")re"));
    static const QRegularExpression messageLookup(
        QString::fromLatin1(R"re(\b(?:GetMessage|FormatMessage)\(\s*QStringLiteral\(\s*"([^"]+)"\s*\)\s*,)re"));
    static const QRegularExpression classLookup(QString::fromLatin1(
        R"re(\b(?:GetClassText|FormatClassText)\(\s*QStringLiteral\(\s*"([^"]+)"\s*\)\s*,\s*QStringLiteral\(\s*"([^"]+)"\s*\))re"));
    static const QRegularExpression sectionText(
        QString::fromLatin1(R"re(\b(?:SectionText|CaptionText)\(\s*"([^"]+)"\s*,\s*"([^"]+)")re"));
    QSet<TextKey> keys;
    QDirIterator sources(TestSupport::sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString code = QString::fromUtf8(TestSupport::readFile(sources.next()));
        for (const QRegularExpression *pattern : {&messageCall, &messageLookup}) {
            for (const QRegularExpressionMatch &match : pattern->globalMatch(code))
                keys.insert({QStringLiteral("Messages"), match.captured(1)});
        }
        for (const QRegularExpression *pattern : {&classLookup, &sectionText}) {
            for (const QRegularExpressionMatch &match : pattern->globalMatch(code))
                keys.insert({match.captured(1), match.captured(2)});
        }
    }
    return keys;
}

// The texts missing from a language: keys with no element, or whose element
// is a group rather than a text (the lookup then gives the Chinese default).
QStringList missingTexts(const TLanguageHandler &language, const QSet<TextKey> &keys)
{
    QStringList missing;
    for (const auto &[section, key] : keys) {
        const QDomElement element = language.FindNode(section, key);
        if (element.isNull() || !element.firstChildElement().isNull())
            missing.append(section + QLatin1Char('/') + key);
    }
    missing.sort();
    return missing;
}

} // namespace

// A key the code looks up that a language file lacks shows the Chinese
// default in an English run: every key used must be in every shipped file.
TEST(ShippedLanguages, HoldEveryKeyTheCodeLooksUp)
{
    const QSet<TextKey> keys = keysTheCodeUses();
    // The scan itself must see the lookups it is meant to judge.
    ASSERT_TRUE(keys.contains({QStringLiteral("Messages"), QStringLiteral("Comm.CliNoFolder")}));
    ASSERT_TRUE(keys.contains({QStringLiteral("Messages"), QStringLiteral("Comm.InitFail")}));
    ASSERT_TRUE(keys.contains({QStringLiteral("Messages"), QStringLiteral("Comm.HaveNoRegions")}));
    ASSERT_TRUE(keys.contains({QStringLiteral("TDlgScanSet"), QStringLiteral("Messages.ScanSetNameEmpty")}));
    ASSERT_TRUE(keys.contains({QStringLiteral("TDlgRtfEditor"), QStringLiteral("Messages.InfoSelectOneTable")}));

    QTemporaryDir root;
    ASSERT_TRUE(TestSupport::copyShippedLanguages(root.path()));
    for (const auto &[code, languageId] : {std::pair("en", 1033), std::pair("zh-CN", 2052)}) {
        QDomDocument document;
        const TLanguageHandler language(&document, nullptr, {root.path(), languageId});
        ASSERT_EQ(language.GetCurrentLanguageCode(), QString::fromLatin1(code));
        ASSERT_TRUE(language.IsLoaded()) << code;
        EXPECT_EQ(missingTexts(language, keys), QStringList()) << code;
    }
}
