/*
 * Changes the main window's language through its Language menu and checks that what is already on
 * show follows at once: menus, panels, status bar, dates, Qt's standard buttons and drawn timers.
 * A test puts the language files and Languages.ini in place before it makes the window, because
 * the start takes its language from them. Names already given, such as a display's, are the
 * project's data and stay as they are. Translations and the default locale belong to the whole
 * application, so two tests also check that they go when the window does.
 */
#include "../comm/CommTestSupport.h"
#include "MainFormTestSupport.h"
#include "main.h"
#include "uFrameOptionProgram.h"
#include "uFrameOptionTiming.h"
#include "uRegionPropertyPanel.h"
#include "uRegionInfo.h"
#include "uProjectTreeNode.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "uTimerRegionInfo.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include <tuple>

namespace {

// In menu order with the automatic entry first, so mid(1) leaves the languages alone.
QStringList languageEntries(const TMainForm &form)
{
    QStringList texts;
    for (const QAction *action : form.MenuLanguage->actions())
        texts << action->text();
    return texts;
}

// Chooses the entry of the Language menu as the user does.
void chooseLanguage(TMainForm &form, const QString &entry)
{
    for (QAction *action : form.MenuLanguage->actions()) {
        // Entries are found by the text they show now, so the automatic entry would have to be
        // asked for in the current language.
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    }
    // Not fatal: the test goes on in the old language, and its later expectations fail as well.
    ADD_FAILURE() << "no language entry " << entry.toStdString();
}

// Empty when nothing is checked, which matches no entry the tests expect.
QString checkedEntry(const TMainForm &form)
{
    for (const QAction *action : form.MenuLanguage->actions()) {
        if (action->isChecked())
            return action->text();
    }
    return {};
}

// The texts of a question's buttons as Qt shows them now.
QStringList questionButtons()
{
    // The box is never shown. Its buttons take their texts when they are made, so each call needs
    // a new box to see the translations installed at that moment.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
}

} // namespace

// Adds nothing to MainFormTest but a suite name of its own for these tests.
class MainFormLanguageTest : public MainFormTest
{
};

// Both directions are tried because a text that is set only once would pass the first switch and
// stay English after the second. "English" and "English (UK)" share en.xml, so the restart at the
// end also shows that the entry is remembered and not merely its file.
TEST_F(MainFormLanguageTest, TheMenuOffersEveryLanguageAndSwitchesTheWindowBothWays)
{
    copyShippedLanguages();
    // Written after the shipped files are copied, so that this list holds whatever the copy
    // brought along.
    writeFile(QStringLiteral("Languages/Languages.ini"),
              QStringLiteral("[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\nEnglish (UK)=en.xml\r\n"
                             "[Selected]\r\nIndex=0\r\n")
                  .toUtf8());
    auto form = makeForm();
    // The automatic entry is translated; the languages keep their own names.
    ASSERT_EQ(languageEntries(*form).mid(1),
              (QStringList{QStringLiteral("简体中文"), QStringLiteral("English"), QStringLiteral("English (UK)")}));

    chooseLanguage(*form, QStringLiteral("English"));
    EXPECT_EQ(checkedEntry(*form), QStringLiteral("English"));
    EXPECT_EQ(form->ActionManagerMain->actions().at(0)->text(), QStringLiteral("&File"));
    EXPECT_EQ(form->ActionAddProgram->text(), QStringLiteral("Program"));
    EXPECT_EQ(form->btnPictures->text(), QStringLiteral("Picture library"));
    EXPECT_EQ(form->MenuLanguage->actions().at(0)->text(), QStringLiteral("Automatic"));
    // List entries are translated too, not only labels and buttons; the window has to renew them
    // in place.
    EXPECT_EQ(form->PanelRegionParams->cmbSpeed->itemText(0), QStringLiteral("1(fastest)"));
    EXPECT_EQ(form->PanelMonitorParams->txtMonitorColorMode->text(), QStringLiteral("Single colour"));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Orvan Sign Editor - ")));

    chooseLanguage(*form, QStringLiteral("简体中文"));
    EXPECT_EQ(checkedEntry(*form), QStringLiteral("简体中文"));
    EXPECT_EQ(form->ActionManagerMain->actions().at(0)->text(), QStringLiteral("文件(&F)"));
    EXPECT_EQ(form->ActionAddProgram->text(), QStringLiteral("节目"));
    EXPECT_EQ(form->btnPictures->text(), QStringLiteral("图片资源库"));
    EXPECT_EQ(form->MenuLanguage->actions().at(0)->text(), QStringLiteral("自动选择"));
    EXPECT_EQ(form->PanelRegionParams->cmbSpeed->itemText(0), QStringLiteral("1(最快)"));
    // The speeds count from 1 and the entries from 0, so entry 19 is speed 20, the slowest.
    EXPECT_EQ(form->PanelRegionParams->cmbFlashBorderSpeed->itemText(19), QStringLiteral("20(最慢)"));
    EXPECT_EQ(form->PanelMonitorParams->txtMonitorColorMode->text(), QStringLiteral("单基色"));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Orvan图文编辑软件 - ")));

    // The choice is kept for the next start.
    chooseLanguage(*form, QStringLiteral("English (UK)"));
    // The first window has to go before the second is made. A plain assignment would build the new
    // one while the old one still exists.
    form.reset();
    form = makeForm();
    EXPECT_EQ(checkedEntry(*form), QStringLiteral("English (UK)"));
    EXPECT_EQ(form->ActionAddProgram->text(), QStringLiteral("Program"));
}

// Programs are numbered from 1 in either language, as displays and regions are.
TEST_F(MainFormLanguageTest, ProgramsAreNumberedFromOneInEitherLanguage)
{
    copyShippedLanguages();
    writeFile(QStringLiteral("Languages/Languages.ini"),
              QStringLiteral("[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n[Selected]\r\nIndex=0\r\n").toUtf8());
    auto form = makeForm();
    // Each language gets a display of its own, because the numbers count the programs within one
    // display: both start again at 1.
    for (const auto &[language, first, second] :
         {std::tuple{QStringLiteral("English"), QStringLiteral("Program1"), QStringLiteral("Program2")},
          std::tuple{QStringLiteral("简体中文"), QStringLiteral("节目1"), QStringLiteral("节目2")}}) {
        chooseLanguage(*form, language);
        form->AddDisplay(true, true);
        // A new display is appended, so it is the last item. With one display from the start, the
        // first pass uses item 1 and the second item 2.
        QTreeWidgetItem *display = form->treeProgramList->topLevelItem(form->treeProgramList->topLevelItemCount() - 1);
        form->SelectNode(TProgramTreeNode::cast(display));
        form->AddProgram(true);
        // Selected again so that the second program goes to the same display, wherever adding the
        // first one left the selection.
        form->SelectNode(TProgramTreeNode::cast(display));
        form->AddProgram(true);
        // Ends the test here if a program is missing, as child(1) would then be null.
        ASSERT_EQ(display->childCount(), 2) << language.toStdString();
        EXPECT_EQ(display->child(0)->text(0), first);
        EXPECT_EQ(display->child(1)->text(0), second);
    }
}

// One report with its words in both languages. The colour belongs to the code and must be the same
// in either; the texts are UTF-8.
struct StatusInTwoLanguages
{
    int code;
    const char *english;
    const char *chinese;
    QColor color;
};

// The status bar keeps what it reports, not its words: after a change of
// language it says the same in the new one, also when another display has
// been selected meanwhile.
TEST_F(MainFormLanguageTest, TheStatusBarSaysItsReportAgainInTheChosenLanguage)
{
    copyShippedLanguages();
    auto form = makeForm();
    // The two displays get different ports so that a mix-up shows. Code 5 is reported with the
    // first display selected and must still name ttyUSB0 in Chinese, although the second, with
    // ttyS9, is current by then.
    form->CurrentLedFactory()->MonitorInfo().CommunicationParameter().SerialPortParameter().SetPortName(
        QStringLiteral("ttyUSB0"));
    form->AddDisplay(true, true);
    form->CurrentLedFactory()->MonitorInfo().CommunicationParameter().SerialPortParameter().SetPortName(
        QStringLiteral("ttyS9"));
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    const StatusInTwoLanguages cases[] = {
        {4, "Connected to the controller card.", "连接控制卡成功。", blue},
        {3, "Connection test failed!", "通讯测试失败！", red},
        {5, "The operation failed. Please check the serial port ttyUSB0.", "操作失败，请检查串口ttyUSB0是否正常。", red},
        {0, "", "", Qt::black},
    };
    // Every case starts again in English on the first display, so none depends on the one before.
    // The last, code 0, follows a red message and shows that text and colour are both cleared.
    for (const StatusInTwoLanguages &c : cases) {
        SCOPED_TRACE(c.code);
        chooseLanguage(*form, QStringLiteral("English"));
        form->SelectNode(form->treeProgramList->topLevelItem(0));
        form->ShowStatus(c.code);
        EXPECT_EQ(form->StatusPanel->text(), QString::fromUtf8(c.english));
        form->SelectNode(form->treeProgramList->topLevelItem(1));

        chooseLanguage(*form, QStringLiteral("简体中文"));
        EXPECT_EQ(form->StatusPanel->text(), QString::fromUtf8(c.chinese));
        // The colour is read from the label's palette, where a repeated report must set it again
        // along with the text.
        EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), c.color);
    }
}

// The send's success stays on the status bar after its window has closed,
// in the language chosen afterwards too.
TEST_F(MainFormLanguageTest, ASendsSuccessIsSaidAgainInTheChosenLanguage)
{
    copyShippedLanguages();
    SimulatedCard card;
    auto form = makeForm();
    // The simulated card answers the send, which lets it succeed and its window close without the
    // test's help.
    CommTest::connectToCard(form->CurrentLedFactory()->MonitorInfo().CommunicationParameter(), card,
                            CommTest::Line::Udp);
    form->AddProgram(true);
    ASSERT_NE(addTextRegionShowing(*form, QStringLiteral("Hi")), nullptr);
    chooseLanguage(*form, QStringLiteral("English"));
    ASSERT_TRUE(sendAndWaitForTheWindowToClose(*form)) << "the send window closes after a success";
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("Sent successfully."));

    // The send window is gone by now, so the main window alone must hold enough to say the report
    // again.
    chooseLanguage(*form, QStringLiteral("简体中文"));
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("发送成功。"));
    EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

// Qt translates its standard buttons through translators installed in the application, so a
// message box made apart from the window shows whether the switch reached them.
TEST_F(MainFormLanguageTest, QtsOwnTextsFollowTheChosenLanguage)
{
    copyShippedLanguages();
    auto form = makeForm();
    chooseLanguage(*form, QStringLiteral("简体中文"));
    const QStringList chinese = questionButtons();
    // Only the beginning is compared, since a shortcut letter may follow the Chinese word.
    EXPECT_TRUE(chinese.at(0).startsWith(QStringLiteral("是"))) << chinese.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(chinese.at(1).startsWith(QStringLiteral("否"))) << chinese.join(QLatin1Char(' ')).toStdString();

    chooseLanguage(*form, QStringLiteral("English"));
    EXPECT_EQ(questionButtons(), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));

    // Back to Chinese before the window goes: from English the last check would pass even if the
    // translations stayed installed.
    chooseLanguage(*form, QStringLiteral("简体中文"));
    form.reset();
    EXPECT_EQ(questionButtons(), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}))
        << "the window takes its translations with it";
}

TEST_F(MainFormLanguageTest, TheOptionFramesDatesFollowTheChosenLanguage)
{
    copyShippedLanguages();
    // A default-constructed QLocale is a copy of the application's default at this moment, so it
    // has to be taken before the window can change that.
    const QLocale before;
    auto form = makeForm();
    const QDate day(2026, 3, 9);
    // Set before the first switch, so the pickers have to show a date they already hold in a new
    // form.
    for (QDateEdit *picker : {form->frmOptionProgram->dtStart, form->frmOptionProgram->dtEnd,
                              form->frmOptionTiming->DestDate})
        picker->setDate(day);
    // English comes twice: the third step shows that the way back from Chinese works as well.
    const struct
    {
        const char *entry;
        const char *date;
    } languages[] = {{"English", "Monday, March 9, 2026"}, {"简体中文", "2026年3月9日星期一"}, {"English", "Monday, March 9, 2026"}};
    for (const auto &language : languages) {
        chooseLanguage(*form, QString::fromUtf8(language.entry));
        for (QDateEdit *picker : {form->frmOptionProgram->dtStart, form->frmOptionProgram->dtEnd,
                                  form->frmOptionTiming->DestDate})
            EXPECT_EQ(picker->text(), QString::fromUtf8(language.date))
                << language.entry << " " << picker->objectName().toStdString();
    }
    form.reset();
    EXPECT_EQ(QLocale(), before) << "the window takes its locale with it";
}

// The automatic entry does not come from [Defines], so an empty list still leaves it, and Index=0
// selects it.
TEST_F(MainFormLanguageTest, WithoutFurtherLanguagesTheMenuHoldsTheAutomaticEntryAlone)
{
    writeFile(QStringLiteral("Languages/Languages.ini"), "[Defines]\r\n[Selected]\r\nIndex=0\r\n");
    auto form = makeForm();
    EXPECT_EQ(languageEntries(*form), QStringList{QStringLiteral("自动选择")});
    EXPECT_EQ(checkedEntry(*form), QStringLiteral("自动选择"));
}

namespace {

// Looks for a character from U+4E00 to U+9FFF, both included: "节目1" counts because of 节 (U+8282),
// "Program1" does not. Chinese punctuation lies outside the range, and rarer characters stored as
// surrogate pairs are not seen.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

} // namespace

// Walks all actions and widgets below the window and gathers the texts that still hold Chinese
// characters. The program and the text region are added while the window is not yet English, so
// what they bring on show has to be translated by the switch.
TEST_F(MainFormLanguageTest, TheEnglishFileCoversEveryTextOfTheWindow)
{
    copyShippedLanguages();
    auto form = makeForm();
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    chooseLanguage(*form, QStringLiteral("English"));

    // Language names stay as they are; the group-server command has no entry that shows its text.
    QList<QAction *> untouched = form->LanguageGroup->actions().mid(1);
    untouched << form->ActionColonySend;
    // Gathered instead of checked one by one, so that a single failure lists every text the
    // English file lacks.
    QStringList untranslated;
    for (const QAction *action : form->findChildren<QAction *>()) {
        if (!untouched.contains(action) && (hasChinese(action->text()) || hasChinese(action->toolTip())))
            untranslated << action->objectName() + QStringLiteral(": ") + action->text();
    }
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        // Widgets set into the rows of the program tree are left out, as the tree's own items are
        // below.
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
        // The exceptions go by object name: a combo box renamed in the window would have its
        // entries checked again.
        if (combo && !untranslatedLists.contains(combo->objectName())) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        // The program tree shows names such as 显示屏1, given before the switch and kept as project
        // data; the items of other trees are the window's own texts.
        if (auto *tree = qobject_cast<const QTreeWidget *>(widget); tree && tree != form->treeProgramList) {
            // The iterator takes only a non-const tree, hence the cast; the items are just read,
            // nested ones included.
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

// A timer's unit labels are the language's texts: a change of language
// draws the timers again in the new one, on every display.
TEST_F(MainFormLanguageTest, TimersSayTheirUnitsInTheChosenLanguageAtOnce)
{
    // One moment for every drawing of the timer.
    struct FixedClock
    {
        // Install returns the source it replaces, and the destructor puts that back even when an
        // ASSERT leaves the test early. Being declared before the window, the fixed clock also
        // outlives it.
        ModelClock::Source previous = ModelClock::Install([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
        ~FixedClock() { ModelClock::Install(previous); }
    } fixedClock;
    copyShippedLanguages();
    // Index=1 fixes the start to Chinese, so that the first picture does not hang on the automatic
    // choice.
    writeFile(QStringLiteral("Languages/Languages.ini"),
              QStringLiteral("[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n[Selected]\r\nIndex=1\r\n").toUtf8());
    auto form = makeForm();
    form->AddProgram(true);
    TRegionInfo *timer = form->RegionOfNode(form->AddRegion(rtTiming, true));
    ASSERT_NE(timer, nullptr);
    // A deep copy, so that drawing the timer again cannot change the picture kept for comparison.
    const QImage inChinese = timer->Canvas()->contentBitmap().image().copy();

    chooseLanguage(*form, QStringLiteral("English"));
    const QImage afterSwitch = timer->Canvas()->contentBitmap().image().copy();
    // What the timer shows once it is drawn again, as an edit draws it.
    timer->UpdateContent(nullptr);
    // With the clock standing still, only the words can make the pictures differ. The first check
    // shows that the switch itself drew the timer again, the second that an ordinary update has
    // nothing left to change.
    EXPECT_NE(afterSwitch, inChinese);
    EXPECT_EQ(afterSwitch, timer->Canvas()->contentBitmap().image());
}

namespace {

// One row of the table. The display's name and the week day may be in different languages, as the
// first is given at the start and the second after a possible switch.
struct StartLanguageCase
{
    // Also the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char *name;
    int index; // of Languages.ini: 1 Chinese, 2 English
    const char *switchTo; // a language chosen after the start; null for none
    const char *display; // the display the first start makes
    const char *monday; // a new clock's name of a Monday
};

// GoogleTest finds this through the struct's namespace, so it must stay beside it; without it a
// failure would print the row as raw bytes.
void PrintTo(const StartLanguageCase &c, std::ostream *os)
{
    *os << c.name;
}

class StartLanguage : public MainFormTest, public testing::WithParamInterface<StartLanguageCase>
{
};

} // namespace

// The first start names its display, and a new clock its week days, in the
// language chosen, through the language files.
TEST_P(StartLanguage, NamesTheFirstDisplayAndNewClocksWeekDays)
{
    const StartLanguageCase &c = GetParam();
    copyShippedLanguages();
    writeFile(QStringLiteral("Languages/Languages.ini"),
              QStringLiteral("[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n[Selected]\r\nIndex=%1\r\n")
                  .arg(c.index)
                  .toUtf8());
    auto form = makeForm();
    // The window has already named its display by now, so a switch here can only affect what is
    // made later.
    if (c.switchTo)
        chooseLanguage(*form, QString::fromUtf8(c.switchTo));
    form->AddProgram(true);
    // The cast gives null for a region of another kind as well as for none, and the assertion
    // stops the test in both cases.
    auto *clock = dynamic_cast<TClockRegionInfo *>(form->RegionOfNode(form->AddRegion(rtClock, true)));
    ASSERT_NE(clock, nullptr);

    QStringList names;
    // The name is read twice, from the window's list and from the project, which must agree.
    form->GetDisplayNames(names);
    EXPECT_EQ(names, QStringList{QString::fromUtf8(c.display)});
    EXPECT_EQ(form->Project().at(0)->MonitorInfo().Name(), QString::fromUtf8(c.display));
    // 4 March 2024 is a Monday, matching the column of expected names.
    const QDateTime monday(QDate(2024, 3, 4), QTime(12, 0));
    EXPECT_EQ(clock->FormatWeek(monday), QString::fromUtf8(c.monday));
}

// The last two rows tell the two moments apart. SwitchedToEnglish starts with Index=1, so the
// display is named 显示屏1; English is chosen after that, and the new clock says "Mon" while the
// display keeps its Chinese name.
INSTANTIATE_TEST_SUITE_P(Table, StartLanguage,
                         testing::Values(StartLanguageCase{"Chinese", 1, nullptr, "显示屏1", "星期一"},
                                         StartLanguageCase{"English", 2, nullptr, "Screen1", "Mon"},
                                         StartLanguageCase{"SwitchedToEnglish", 1, "English", "显示屏1", "Mon"},
                                         StartLanguageCase{"SwitchedToChinese", 2, "简体中文", "Screen1", "星期一"}),
                         [](const auto &info) { return std::string(info.param.name); });
