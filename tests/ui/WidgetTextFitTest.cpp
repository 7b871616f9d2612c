/*
 * Checks the text-fit checker itself: windows are built by hand so that each text first just fits
 * and is then made too small, and the list from TextsCutOff must go from empty to one entry.
 * Controls and item views come from two parameterised tables whose functions build one widget
 * named "control", and the shared helpers look for that name at the start of the reported line.
 * Single tests cover wrapping, overlap, clipping by parents, exemptions, layouts and window
 * titles. Windows are shown before anything is measured, because the check works on shown controls
 * and their final fonts and styles.
 */
#include "WidgetTextFit.h"
#include "WindowTitleWidth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Long enough to be the widest text wherever it is placed, so the check's one finding can be
// traced back to it.
const QString LongText = QStringLiteral("Select the USB drive to export to");

struct PlacementCase
{
    // Also becomes the test's name suffix, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char *name;
    // Puts one control on the window, placed by hand; its name is "control".
    std::function<QWidget *(QWidget &window)> place;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

// Returns the control with its own type, not as QWidget, so that a case can name it on creation
// and still call members such as addItems or setRange.
template <class Control>
Control *named(Control *control)
{
    control->setObjectName(QStringLiteral("control"));
    return control;
}

std::string listed(const QStringList &cutOff)
{
    return cutOff.join(QLatin1Char('\n')).toStdString();
}

// The second call, after <<, runs only when the expectation fails, so a passing check measures the
// window once.
void expectEveryTextFits(QWidget &window)
{
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty()) << listed(WidgetTextFit::TextsCutOff(window));
}

// The one text the check finds cut off, the control's (named "control").
QString theControlsCutText(QWidget &window)
{
    const QStringList cutOff = WidgetTextFit::TextsCutOff(window);
    EXPECT_EQ(cutOff.size(), 1) << listed(cutOff);
    // EXPECT_EQ does not stop the test, so the list may be empty here; value(0) then gives an
    // empty string where at(0) would be out of range.
    const QString found = cutOff.value(0);
    EXPECT_TRUE(found.startsWith(QStringLiteral("control: "))) << found.toStdString();
    return found;
}

class TextsPlacedByHand : public testing::TestWithParam<PlacementCase>
{
};

} // namespace

// The same control at its own size fits; squeezed to a third, the check
// names it.
TEST_P(TextsPlacedByHand, FitAtTheirSizeAndAreCaughtWhenSqueezed)
{
    QWidget window;
    window.resize(600, 300);
    // Placed before the window is shown, so that showing the window shows the control too; a child
    // added later would stay hidden and be skipped.
    QWidget *control = GetParam().place(window);
    window.show();
    // Takes the larger of both hints in each direction. A group box without a layout has no valid
    // size hint (-1 by -1), and only its minimum size hint counts the title.
    control->resize(control->sizeHint().expandedTo(control->minimumSizeHint()));
    expectEveryTextFits(window);

    // The height stays as it was, so only the missing width can be reported: a control 240 wide
    // becomes 80.
    control->resize(control->width() / 3, control->height());
    theControlsCutText(window);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextsPlacedByHand,
    testing::Values(PlacementCase{"Label", [](QWidget &w) { return named(new QLabel(LongText, &w)); }},
                    PlacementCase{"CheckBox", [](QWidget &w) { return named(new QCheckBox(LongText, &w)); }},
                    PlacementCase{"PushButton", [](QWidget &w) { return named(new QPushButton(LongText, &w)); }},
                    PlacementCase{"ComboBoxItem",
                                  [](QWidget &w) {
                                      auto *combo = named(new QComboBox(&w));
                                      // The first item, "a", stays the current one, so the long
                                      // text is caught only if the check measures every item and
                                      // not just the one in the closed field.
                                      combo->addItems({QStringLiteral("a"), LongText});
                                      return combo;
                                  }},
                    PlacementCase{"NumberField",
                                  [](QWidget &w) {
                                      auto *spin = named(new QSpinBox(&w));
                                      // The range must be set before the value: a spin box stops
                                      // at 99 by default and would turn 12345 into 99.
                                      spin->setRange(0, 99999);
                                      spin->setValue(12345);
                                      spin->setSuffix(QStringLiteral(" s left of the whole wait"));
                                      return spin;
                                  }},
                    PlacementCase{"GroupBoxTitle",
                                  [](QWidget &w) {
                                      auto *box = named(new QGroupBox(LongText, &w));
                                      // A minimum height holds against the later resize calls, so
                                      // the empty box keeps room below its title.
                                      box->setMinimumHeight(40);
                                      return box;
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WidgetTextFit, AWrappedLabelNeedsItsHeightAndItsLongestWord)
{
    QWidget window;
    window.resize(600, 300);
    auto *label = named(new QLabel(LongText + QLatin1Char(' ') + LongText, &window));
    label->setWordWrap(true);
    window.show();
    const int lineHeight = label->fontMetrics().lineSpacing();
    // Half the width of one copy, for a text of two copies, forces at least four lines, so taking
    // one line away still leaves a wrapped label.
    const int width = label->fontMetrics().horizontalAdvance(LongText) / 2;
    label->resize(width, label->heightForWidth(width));
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty());

    label->resize(width, label->height() - lineHeight);
    EXPECT_EQ(WidgetTextFit::TextsCutOff(window).size(), 1) << "a line short";

    label->setText(QStringLiteral("Unbreakable_words_are_never_wrapped_by_a_label"));
    // The word has 46 characters and the label is about as wide as 16 of them. Ten lines of height
    // rule out a lack of height, so the finding must come from the width.
    label->resize(width, 10 * lineHeight);
    EXPECT_EQ(WidgetTextFit::TextsCutOff(window).size(), 1) << "a word wider than the label";
}

TEST(WidgetTextFit, ATextRunningUnderItsNeighbourIsCaught)
{
    QWidget window;
    window.resize(600, 300);
    auto *prompt = named(new QLabel(LongText, &window));
    prompt->move(20, 20);
    prompt->adjustSize();
    auto *button = new QPushButton(QStringLiteral("Detect"), &window);
    button->setObjectName(QStringLiteral("btnDetect"));
    // Starts in the middle of the prompt: with a prompt 200 wide, at 20 + 100 = 120. At y 15 it
    // also overlaps the prompt's height.
    button->move(prompt->x() + prompt->width() / 2, 15);
    window.show();
    const QStringList cutOff = WidgetTextFit::TextsCutOff(window);
    // An overlap gives two lines, one for each control: the prompt's names the button as its
    // neighbour, and the button has its own. The assertion must stop the test, since at(1) needs
    // both.
    ASSERT_EQ(cutOff.size(), 2) << cutOff.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cutOff.at(0).contains(QStringLiteral("btnDetect")));
    EXPECT_TRUE(cutOff.at(1).startsWith(QStringLiteral("btnDetect: ")));
}

// A label whole in itself, but in a panel too narrow for it, or in the part
// of a scroll area's contents that its view does not show.
TEST(WidgetTextFit, AControlStickingOutOfItsParentIsCut)
{
    QWidget window;
    window.resize(600, 300);
    auto *panel = new QWidget(&window);
    panel->setGeometry(10, 10, 100, 40);
    auto *label = named(new QLabel(LongText, panel));
    label->adjustSize();
    // Guards the set-up: with a font narrow enough for the label to fit the panel, the next
    // expectation would say nothing about the check.
    ASSERT_GT(label->width(), panel->width());
    window.show();
    EXPECT_TRUE(theControlsCutText(window).contains(QStringLiteral("inside its parents")));

    panel->resize(label->width(), 40);
    expectEveryTextFits(window);

    auto *scrolled = new QScrollArea(&window);
    scrolled->setGeometry(10, 100, 200, 80);
    scrolled->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *contents = new QWidget;
    contents->resize(700, 40);
    // setParent hides the label, and children added to a window already shown start hidden as
    // well; hence the show calls below, without which the check would pass over both.
    label->setParent(contents);
    // The view is at most 200 wide and starts at the contents' left edge, so a label starting at
    // 400 lies wholly outside it.
    label->move(400, 0);
    scrolled->setWidget(contents);
    label->show();
    scrolled->show();
    EXPECT_TRUE(theControlsCutText(window).contains(QStringLiteral("inside its parents")))
        << "beyond the view's end";

    // The extra 40 pixels leave room for the frame and a scroll bar beside the label. Widening
    // alone is not enough: the view must also be scrolled to the label, here with no margin around
    // it.
    scrolled->resize(label->width() + 40, 80);
    scrolled->ensureWidgetVisible(label, 0, 0);
    expectEveryTextFits(window);
}

TEST(WidgetTextFit, HiddenControlsAndPicturesAreLeftAlone)
{
    QWidget window;
    window.resize(600, 300);
    auto *hidden = new QLabel(LongText, &window);
    hidden->resize(10, 10);
    // Hidden explicitly, so showing the window does not bring it back; at 10 by 10 its text would
    // be cut if it were measured.
    hidden->hide();
    auto *picture = new QLabel(&window);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    picture->setPixmap(pixmap);
    // Smaller than its 8 by 8 picture, which shows that a label without text is not reported for
    // its size.
    picture->resize(4, 4);
    window.show();
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty());
}

TEST(WidgetTextFit, ALaidOutWindowFitsWhateverTheTexts)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(LongText));
    row->addWidget(new QCheckBox(QStringLiteral("选择USB驱动器并导出全部文件")));
    layout->addLayout(row);
    // The title is twice as long as the button's text inside, so the box must be made wide enough
    // for its title and not only for its contents. No size is set by hand here: the layouts alone
    // decide.
    auto *box = new QGroupBox(LongText + LongText);
    new QHBoxLayout(box);
    box->layout()->addWidget(new QPushButton(LongText));
    layout->addWidget(box);
    window.show();
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty()) << WidgetTextFit::TextsCutOff(window).join(QLatin1Char('\n')).toStdString();
}

TEST(WidgetTextFit, ATitleIsCutWhenTheWindowIsNarrowerThanItsTitleBarNeeds)
{
    QDialog window;
    // The title's finding is reported under the window's own object name, so the dialog itself has
    // to be called "control".
    window.setObjectName(QStringLiteral("control"));
    window.setWindowTitle(LongText);
    window.show();
    const int needed = TitleBarWidth(window);
    window.setFixedSize(needed, 100);
    expectEveryTextFits(window);

    // One pixel less than needed must already be reported, which pins the limit exactly: needed
    // fits, needed - 1 does not.
    window.setFixedSize(needed - 1, 100);
    const QString found = theControlsCutText(window);
    EXPECT_TRUE(found.startsWith(QStringLiteral("control: \"title "))) << found.toStdString();

    // A main window's minimise and maximise buttons take room from its title.
    QWidget mainWindow;
    mainWindow.setWindowTitle(LongText);
    EXPECT_GT(TitleBarWidth(mainWindow), needed);
}

namespace {

struct ItemViewCase
{
    const char *name;
    // A view holding LongText in one place, its columns sized to their contents.
    std::function<QAbstractItemView *(QWidget &window)> build;
};

void PrintTo(const ItemViewCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each column as wide as the view itself would make it for its contents.
void sizeToContents(QAbstractItemView &view)
{
    if (auto *tree = qobject_cast<QTreeView *>(&view)) {
        // A stretched last column fills the rest of the view whatever its contents need, so
        // neither the fitted width nor the later one-pixel cut would hold.
        tree->header()->setStretchLastSection(false);
        // Must come before the columns are measured: rows under a collapsed parent do not count
        // towards a column's width.
        tree->expandAll();
        for (int column = 0; column < tree->model()->columnCount(); ++column)
            tree->resizeColumnToContents(column);
    } else if (auto *table = qobject_cast<QTableView *>(&view)) {
        table->horizontalHeader()->setStretchLastSection(false);
        table->resizeColumnsToContents();
    } else {
        // A list has no column width to set, so the view itself is resized: the items' width plus
        // what the frame and any scroll bar take. With items 210 wide, a view of 256 and a
        // viewport of 254, that is 210 + 2 = 212.
        view.resize(view.sizeHintForColumn(0) + view.width() - view.viewport()->width(), view.height());
    }
}

// The widest column (or the list) one pixel narrower.
void narrowOnePixel(QAbstractItemView &view)
{
    // After sizeToContents the widest column is the one holding LongText, so it is found by width
    // and a case need not say where its text is. Widths of 30 and 220 become 30 and 219; on a tie
    // the first column is taken.
    if (auto *tree = qobject_cast<QTreeView *>(&view)) {
        int widest = 0;
        for (int column = 1; column < tree->model()->columnCount(); ++column) {
            if (tree->columnWidth(column) > tree->columnWidth(widest))
                widest = column;
        }
        tree->setColumnWidth(widest, tree->columnWidth(widest) - 1);
    } else if (auto *table = qobject_cast<QTableView *>(&view)) {
        int widest = 0;
        for (int column = 1; column < table->model()->columnCount(); ++column) {
            if (table->columnWidth(column) > table->columnWidth(widest))
                widest = column;
        }
        table->setColumnWidth(widest, table->columnWidth(widest) - 1);
    } else {
        view.resize(view.width() - 1, view.height());
    }
}

QTreeWidget *treeWithColumns(QWidget &window, const QStringList &headers)
{
    auto *tree = named(new QTreeWidget(&window));
    // Wide enough for the fitted columns, so that a text is cut by its column and not by the edge
    // of the view.
    tree->resize(500, 200);
    tree->setHeaderLabels(headers);
    return tree;
}

class ItemViewTexts : public testing::TestWithParam<ItemViewCase>
{
};

} // namespace

// With its columns sized to their contents a view shows every text; one pixel
// less and the check names the view.
TEST_P(ItemViewTexts, FitTheirColumnsAndAreCaughtAPixelShort)
{
    QWidget window;
    window.resize(600, 300);
    QAbstractItemView *view = GetParam().build(window);
    window.show();
    // Done after the window is shown, when the view has its final style and viewport, on which the
    // widths depend.
    sizeToContents(*view);
    expectEveryTextFits(window);

    narrowOnePixel(*view);
    const QString found = theControlsCutText(window);
    // Makes sure the finding is about the long text and not about some other header or cell of the
    // same view.
    EXPECT_TRUE(found.contains(LongText)) << found.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemViewTexts,
    testing::Values(
        ItemViewCase{"TreeHeader",
                     [](QWidget &w) {
                         auto *tree = treeWithColumns(w, {QStringLiteral("No."), LongText});
                         new QTreeWidgetItem(tree, {QStringLiteral("1"), QStringLiteral("on")});
                         return tree;
                     }},
        ItemViewCase{"TreeCellFilledLater",
                     [](QWidget &w) {
                         auto *tree = treeWithColumns(w, {QStringLiteral("No."), QStringLiteral("Operation")});
                         auto *row = new QTreeWidgetItem(tree, {QStringLiteral("1")});
                         // The row was made with a text for column 0 only; the second column's
                         // text arrives afterwards and must be measured all the same.
                         row->setText(1, LongText);
                         return tree;
                     }},
        ItemViewCase{"TreeCellWithCheckBox",
                     [](QWidget &w) {
                         auto *tree = treeWithColumns(w, {QStringLiteral("No.")});
                         auto *row = new QTreeWidgetItem(tree, {LongText});
                         // The check box shares the cell with the text, so the column has to be
                         // wider than the text alone.
                         row->setCheckState(0, Qt::Checked);
                         return tree;
                     }},
        ItemViewCase{"TreeChildIndented",
                     [](QWidget &w) {
                         auto *tree = treeWithColumns(w, {QStringLiteral("Project")});
                         auto *display = new QTreeWidgetItem(tree, {QStringLiteral("Display")});
                         // Puts the long text on the third level (Display, Program, text), where
                         // the indentation takes width from the column as well. Each item belongs
                         // to its parent, which deletes it.
                         new QTreeWidgetItem(new QTreeWidgetItem(display, {QStringLiteral("Program")}), {LongText});
                         return tree;
                     }},
        ItemViewCase{"TableHeader",
                     [](QWidget &w) {
                         auto *table = named(new QTableWidget(1, 1, &w));
                         table->setHorizontalHeaderLabels({LongText});
                         // The cell is short on purpose: the header alone decides the column's
                         // width, so the finding must come from the header section.
                         table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
                         return table;
                     }},
        ItemViewCase{"TableCell",
                     [](QWidget &w) {
                         auto *table = named(new QTableWidget(2, 2, &w));
                         // The other three cells have no item at all, so the check also has to
                         // cope with empty cells.
                         table->setItem(1, 1, new QTableWidgetItem(LongText));
                         return table;
                     }},
        ItemViewCase{"ListItem",
                     [](QWidget &w) {
                         auto *list = named(new QListWidget(&w));
                         list->addItems({QStringLiteral("a"), LongText});
                         return list;
                     }}),
    [](const auto &info) { return std::string(info.param.name); });
