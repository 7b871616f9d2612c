#include "MainFormTestSupport.h"
#include "main.h"
#include "uRegionInfo.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

QStringList languageEntries(const TMainForm &form)
{
    QStringList texts;
    for (const QAction *action : form.LanguageGroup->actions())
        texts << action->text();
    return texts;
}

} // namespace

class MainFormLanguageTest : public MainFormTest
{
};

TEST_F(MainFormLanguageTest, SwitchingLanguagesTranslatesTheWindowBothWays)
{
    copyShippedLanguages();
    auto form = makeForm();
    // The automatic entry is translated; the languages keep their own names.
    const QStringList entries = languageEntries(*form);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.mid(1), (QStringList{QStringLiteral("简体中文"), QStringLiteral("English")}));

    form->SelectLanguage(2);
    EXPECT_EQ(form->ActionManagerMain->actions().at(0)->text(), QStringLiteral("&File"));
    EXPECT_EQ(form->ActionAddProgram->text(), QStringLiteral("Program"));
    EXPECT_EQ(form->btnPictures->text(), QStringLiteral("Picture library"));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Orvan Sign Editor - ")));

    form->SelectLanguage(1);
    EXPECT_EQ(form->ActionManagerMain->actions().at(0)->text(), QStringLiteral("文件(&F)"));
    EXPECT_EQ(form->ActionAddProgram->text(), QStringLiteral("节目"));
    EXPECT_EQ(form->btnPictures->text(), QStringLiteral("图片资源库"));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Orvan图文编辑软件 - ")));
}

TEST_F(MainFormLanguageTest, WithoutFurtherLanguagesTheMenuHoldsTheAutomaticEntryAlone)
{
    writeFile(QStringLiteral("Languages/Languages.ini"), "[Defines]\r\n[Selected]\r\nIndex=0\r\n");
    auto form = makeForm();
    EXPECT_EQ(languageEntries(*form), QStringList{QStringLiteral("自动选择")});
    EXPECT_TRUE(form->ActionSelectLanguage->isChecked());
}

namespace {

bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

} // namespace

TEST_F(MainFormLanguageTest, TheEnglishFileCoversEveryTextOfTheWindow)
{
    copyShippedLanguages();
    auto form = makeForm();
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->SelectLanguage(2);

    // Language names stay as they are; the group-server command has no entry that shows its text.
    QList<QAction *> untouched = form->LanguageGroup->actions().mid(1);
    untouched << form->ActionColonySend;
    QStringList untranslated;
    for (const QAction *action : form->findChildren<QAction *>()) {
        if (!untouched.contains(action) && (hasChinese(action->text()) || hasChinese(action->toolTip())))
            untranslated << action->objectName() + QStringLiteral(": ") + action->text();
    }
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        if (widget->parentWidget() == form->treeProgramList->viewport())
            continue;
        QStringList texts{widget->toolTip()};
        if (auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        if (auto *group = qobject_cast<const QGroupBox *>(widget))
            texts << group->title();
        // Font names are names, and a clock's date and time formats are kept
        // as the texts of their entries: neither is translated.
        const QStringList untranslatedLists{QStringLiteral("cmbFontName"), QStringLiteral("cmbDateFormat"),
                                            QStringLiteral("cmbTimeFormat")};
        auto *combo = qobject_cast<const QComboBox *>(widget);
        if (combo && !untranslatedLists.contains(combo->objectName())) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto *tree = qobject_cast<const QTreeWidget *>(widget); tree && tree != form->treeProgramList) {
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
                texts << (*it)->text(0);
        }
        for (const QString &text : texts) {
            if (hasChinese(text))
                untranslated << widget->objectName() + QStringLiteral(": ") + text;
        }
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
}
