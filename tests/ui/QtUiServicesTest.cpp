/*
 * Checks QtUiServices through the real Qt dialogs it opens, apart from the filter conversion,
 * which is a plain function compared with a table. A dialog call blocks until its dialog closes,
 * so each test first registers a callback with whenModalShown and then makes the call. The
 * callback runs while the dialog is open, copies what it sees into locals of the test and closes
 * the dialog. The expectations on those locals follow once the call has returned. Boxes and
 * answers are tables of lambdas, so a new case needs a row and no new test body.
 */
#include "ModalDialogWatch.h"
#include "MainFormTestSupport.h"
#include "QtTranslations.h"
#include "QtUiServices.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"

#include <QApplication>
#include <QDialog>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Input and expected result of one conversion. Both are UTF-8 literals: the input is decoded with
// fromUtf8 and the result is compared as a UTF-8 std::string.
struct FilterCase
{
    const char *name;
    const char *languageFile;
    const char *qt;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// reports. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileFilters : public testing::TestWithParam<FilterCase>
{
};

} // namespace

TEST_P(FileFilters, BecomeQtsForm)
{
    const FilterCase &c = GetParam();
    EXPECT_EQ(QtUiServices::QtFileFilter(QString::fromUtf8(c.languageFile)).toStdString(), c.qt);
}

// The filters as the language files and the settings store give them.
INSTANTIATE_TEST_SUITE_P(
    Table, FileFilters,
    testing::Values(
        FilterCase{"ProjectChinese", "Quorvel工程文件(*.qvp)|*.qvp", "Quorvel工程文件 (*.qvp)"},
        FilterCase{"ProjectEnglish", "Quorvel project files(*.qvp)|*.qvp", "Quorvel project files (*.qvp)"},
        FilterCase{"SeveralPatterns", "图片文件(*.BMP;*.JPG;*.GIF;*.PNG)|*.BMP;*.JPG;*.GIF;*.PNG",
                   "图片文件 (*.BMP *.JPG *.GIF *.PNG)"},
        FilterCase{"SeveralFilters", "Word documents (*.doc;*.docx)|*.doc;*.docx|RTF files (*.rtf)|*.rtf",
                   "Word documents (*.doc *.docx);;RTF files (*.rtf)"},
        FilterCase{"ThePatternPartDecides", "Pictures (*.*)|*.bmp", "Pictures (*.bmp)"},
        FilterCase{"TextWithoutPatterns", "Projects|*.qvp", "Projects (*.qvp)"},
        FilterCase{"PatternsOnlyInTheText", "Excel文档(*.xls;*.xlsx)", "Excel文档 (*.xls *.xlsx)"},
        FilterCase{"NoText", "|*.txt", "(*.txt)"}, FilterCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QtFileDialogs, ShowTheConvertedFilter)
{
    // The real dialog, looked at while it is open, then cancelled.
    QStringList shown;
    QObject waiting;
    // Has to be registered before getOpenFileName, which does not return while the dialog is open;
    // after that call there would be no dialog left to look at.
    whenModalShown<QFileDialog>(&waiting, [&shown](QFileDialog &dialog) {
        shown = dialog.nameFilters();
        // Rejecting ends the dialog's loop and lets the blocked call return. It also makes the
        // result a cancelled one, which the test expects as an empty path.
        dialog.reject();
    });
    QtUiServices services;
    const QString chosen = services.getOpenFileName(nullptr, QStringLiteral("Open"), QString(),
                                                    QStringLiteral("Quorvel project files(*.qvp)|*.qvp"));
    EXPECT_TRUE(chosen.isEmpty());
    // Comparing the whole list also shows that the one filter was not split in two and that no
    // extra entry was added.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Quorvel project files (*.qvp)")});
}

// In Chinese the file list says sizes and dates in Chinese too, as the
// dialog's own texts do: Qt's list writes them in the system's locale.
TEST(QtFileDialogs, ListSizesAndDatesInTheChosenLanguage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("notes.txt"));
    // 33 bytes stays below one kilobyte, so the size text carries the word for bytes, which
    // differs between the languages. A larger file would show a unit such as kB, which could read
    // the same in both.
    TestSupport::writeFile(file, QByteArray(33, 'x'));
    const QFileInfo written(file);
    QtTranslations translations;
    // Selected before the dialog is created, and the object stays alive until the test ends, so
    // the choice covers the whole time the list is on screen.
    translations.Select(QStringLiteral("zh-CN"));
    const QLocale chinese(QStringLiteral("zh_CN"));
    const QString size = chinese.formattedDataSize(33);
    const QString date = chinese.toString(written.lastModified(), QLocale::ShortFormat);
    // If the system locale gave the same text, the list would match without any translation and
    // the test would prove nothing. It stops here in that case.
    ASSERT_NE(QLocale::system().formattedDataSize(33), size) << "the system speaks Chinese already";

    QString shownSize;
    QString shownDate;
    QObject waiting;
    whenModalShown<QFileDialog>(&waiting, [&](QFileDialog &dialog) {
        const QAbstractProxyModel *list = dialog.proxyModel();
        // Either step can give null: no proxy, or a source model of another class. The check below
        // then fails at its first operand, without calling index() on a null model.
        const auto *files = list ? qobject_cast<const QFileSystemModel *>(list->sourceModel()) : nullptr;
        // The list is read on a thread of its own.
        EXPECT_TRUE(files && TestSupport::waitUntil("the file list to show the file", [&] {
            // Looked up afresh on each attempt, because the row does not exist until the folder
            // has been read and an index taken earlier would stay invalid.
            const QModelIndex row = list->mapFromSource(files->index(file));
            // QFileSystemModel keeps the size in column 1 and the modification date in column 3.
            // An invalid row gives an empty string here, which is what the wait uses to tell that
            // the file has not been listed yet.
            shownSize = row.siblingAtColumn(1).data().toString();
            shownDate = row.siblingAtColumn(3).data().toString();
            return !shownSize.isEmpty();
        }));
        // Reached even when the wait fails, because that check is an EXPECT. An ASSERT would leave
        // the lambda early, with the dialog still open and the call below still blocked.
        dialog.reject();
    });
    QtUiServices().getOpenFileName(nullptr, QStringLiteral("Open"), folder.path(), QStringLiteral("Text|*.txt"));
    EXPECT_EQ(shownSize, size);
    EXPECT_EQ(shownDate, date);
}

namespace {

// One kind of box, reduced to a call that needs nothing but a title, so the same test body can
// measure each of them.
struct BoxCase
{
    const char *name;
    // Opens the box with this title over nothing and returns once it is closed.
    std::function<void(QtUiServices &, const QString &title)> open;
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class BoxTitles : public testing::TestWithParam<BoxCase>
{
};

} // namespace

// A short message under a long title: the box is made wide enough for its
// title bar, whichever language the title is in.
TEST_P(BoxTitles, ShowTheWholeTitleOverAShortText)
{
    for (const char *title : {"Split into columns", "GPRS group settings", "GPRS集群发送管理", "屏幕参数 - 显示屏1"}) {
        QObject owner;
        // Starts with an entry so that a box that never opens fails the test: the callback is the
        // one place that replaces it, with an empty list when all texts fit.
        QStringList cutOff{QStringLiteral("(the box did not open)")};
        // Watched as QDialog, the common base, so the body does not depend on which dialog class a
        // case opens.
        whenModalShown<QDialog>(&owner, [&cutOff](QDialog &box) {
            cutOff = WidgetTextFit::TextsCutOff(box);
            box.reject();
        });
        QtUiServices services;
        GetParam().open(services, QString::fromUtf8(title));
        EXPECT_TRUE(cutOff.isEmpty()) << title << ":\n" << cutOff.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxTitles,
    testing::Values(BoxCase{"Message",
                            [](QtUiServices &services, const QString &title) {
                                // Here and in the two questions the title follows the text, while
                                // getInteger and getText take the title first. All are QStrings,
                                // so a swap would compile and measure the long text in the wrong
                                // place.
                                services.showMessage(nullptr, UiServices::Icon::Warning, QStringLiteral("OK"), title);
                            }},
                    BoxCase{"Question",
                            [](QtUiServices &services, const QString &title) {
                                services.askYesNo(nullptr, QStringLiteral("保存吗？"), title, true);
                            }},
                    BoxCase{"SaveQuestion",
                            [](QtUiServices &services, const QString &title) {
                                services.askYesNoCancel(nullptr, QStringLiteral("保存吗？"), title);
                            }},
                    BoxCase{"Number",
                            [](QtUiServices &services, const QString &title) {
                                int parts = 2;
                                services.getInteger(nullptr, title, QStringLiteral("Columns:"), parts, 2, 20);
                            }},
                    BoxCase{"Text",
                            [](QtUiServices &services, const QString &title) {
                                services.getText(nullptr, title, QStringLiteral("名称："), QString());
                            }}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct AnswerCase
{
    const char *name;
    // Closes the open box as the user would.
    std::function<void(QMessageBox &)> close;
    // What askYesNoCancel must return after the box was closed in this way.
    UiServices::Answer answer;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveQuestionAnswers : public testing::TestWithParam<AnswerCase>
{
};

} // namespace

// Every way out of the box is an answer; the ways of backing out are Cancel.
TEST_P(SaveQuestionAnswers, AreWhatTheUserChose)
{
    QObject waiting;
    // Keeps a box that never opened apart from one that was cancelled. Without it, the rows
    // expecting Cancel could pass on a default result.
    bool shown = false;
    whenModalShown<QMessageBox>(&waiting, [&](QMessageBox &box) {
        shown = true;
        GetParam().close(box);
    });
    const UiServices::Answer answer = QtUiServices().askYesNoCancel(nullptr, QStringLiteral("保存吗？"), QStringLiteral("Quorvel"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(answer, GetParam().answer);
}

// The first three rows click buttons, which must exist, as QMessageBox::button gives null for a
// standard button the box lacks. The last three go through the keyboard or the window and depend
// on which buttons the box treats as escape and default.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveQuestionAnswers,
    testing::Values(AnswerCase{"Yes", [](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); }, UiServices::Yes},
                    AnswerCase{"No", [](QMessageBox &box) { box.button(QMessageBox::No)->click(); }, UiServices::No},
                    AnswerCase{"Cancel", [](QMessageBox &box) { box.button(QMessageBox::Cancel)->click(); },
                               UiServices::Cancel},
                    AnswerCase{"Escape",
                               [](QMessageBox &box) {
                                   QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                   // Delivered directly and at once, so the box needs no keyboard
                                   // focus and the event can live on the stack.
                                   QCoreApplication::sendEvent(&box, &escape);
                               },
                               UiServices::Cancel},
                    AnswerCase{"TitleBarClose", [](QMessageBox &box) { box.close(); }, UiServices::Cancel},
                    AnswerCase{"ReturnTakesYes",
                               [](QMessageBox &box) {
                                   // QDialog answers Return by clicking its default button, so
                                   // this row fails if the default moves from Yes to another
                                   // button.
                                   QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                                   QCoreApplication::sendEvent(&box, &enter);
                               },
                               UiServices::Yes}),
    [](const auto &info) { return std::string(info.param.name); });
