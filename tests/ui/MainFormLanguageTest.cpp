#include "MainFormTestSupport.h"
#include "TestSupport.h"
#include "main.h"

#include <QActionGroup>
#include <QDir>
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
protected:
    void copyLanguages()
    {
        const QDir built(QDir(TestSupport::appDir()).filePath(QStringLiteral("Languages")));
        for (const QString &name : built.entryList(QDir::Files))
            writeFile(QStringLiteral("Languages/") + name, readFile(built.filePath(name)));
    }
};

TEST_F(MainFormLanguageTest, SwitchingLanguagesTranslatesTheWindowBothWays)
{
    copyLanguages();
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
