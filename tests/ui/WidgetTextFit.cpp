#include "WidgetTextFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QListView>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

#include "WindowTitleWidth.h"

#include <gtest/gtest.h>

namespace {

// The text as drawn: without mnemonic marks, rich text as its plain words.
QString shownText(const QString &text, bool rich)
{
    if (rich) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// The parts of `text` that a line never breaks: words of a Western text,
// while Chinese breaks between any two characters.
QStringList unbreakablePieces(const QString &text)
{
    QStringList pieces;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (breaks.toNextBoundary() >= 0) {
        const QString piece = text.mid(start, breaks.position() - start).trimmed();
        if (!piece.isEmpty())
            pieces.append(piece);
        start = breaks.position();
    }
    return pieces;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString describe(const QWidget &control, const QString &text, const QString &need, const QString &has)
{
    const QString name = control.objectName().isEmpty() ? QString::fromLatin1(control.metaObject()->className())
                                                        : control.objectName();
    return QStringLiteral("%1: \"%2\" needs %3, has %4").arg(name, text, need, has);
}

void checkLabel(const QLabel &label, QStringList &cutOff)
{
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return;
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    const QString text = shownText(label.text(), rich);
    const QFontMetrics metrics(label.font());
    const int margin = label.margin() + std::max(label.indent(), 0);
    const QRect room = label.contentsRect().adjusted(margin, label.margin(), -margin, -label.margin());
    if (label.wordWrap()) {
        // Wrapped lines need the height the label asks for at its width, and
        // no single word may be wider than the label.
        const int height = label.heightForWidth(label.width());
        if (height > label.height())
            cutOff << describe(label, text, QStringLiteral("%1 px high").arg(height),
                               QStringLiteral("%1").arg(label.height()));
        for (const QString &piece : unbreakablePieces(text)) {
            const int width = metrics.horizontalAdvance(piece);
            if (width > room.width())
                cutOff << describe(label, piece, QStringLiteral("%1 px").arg(width), QString::number(room.width()));
        }
        return;
    }
    const int width = widestLine(metrics, text);
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    const int height = metrics.height() + (lines - 1) * metrics.lineSpacing();
    if (width > room.width() || height > room.height())
        cutOff << describe(label, text, QStringLiteral("%1×%2 px").arg(width).arg(height),
                           QStringLiteral("%1×%2").arg(room.width()).arg(room.height()));
}

void checkButton(const QAbstractButton &button, QStringList &cutOff)
{
    if (button.text().isEmpty())
        return;
    if (auto *tool = qobject_cast<const QToolButton *>(&button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    // The style's size for the text in the button's font, with what it draws
    // around it.
    const QSize needed = button.sizeHint();
    if (needed.width() > button.width() || needed.height() > button.height())
        cutOff << describe(button, shownText(button.text(), false),
                           QStringLiteral("%1×%2 px").arg(needed.width()).arg(needed.height()),
                           QStringLiteral("%1×%2").arg(button.width()).arg(button.height()));
}

void checkGroupBox(const QGroupBox &box, QStringList &cutOff)
{
    if (box.title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    if (title.left() < 0 || title.right() >= box.width())
        cutOff << describe(box, shownText(box.title(), false), QStringLiteral("%1 to %2").arg(title.left()).arg(title.right()),
                           QStringLiteral("0 to %1").arg(box.width() - 1));
}

// A closed drop-down list shows its chosen item clipped to its field, so
// every item must fit there: any of them may be chosen. Lists kept short on
// purpose (a length in characters; the open list shows long items whole) and
// lists that draw their own items are left out.
void checkComboBox(const QComboBox &combo, QStringList &cutOff)
{
    if (combo.isEditable() || combo.inherits("TOwnerDrawnComboBox")
        || combo.sizeAdjustPolicy() != QComboBox::AdjustToContents
               && combo.sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow)
        return;
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    // The style draws the text a pixel in from either side of the field.
    const int room =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width() - 2;
    const QFontMetrics metrics(combo.font());
    for (int i = 0; i < combo.count(); ++i) {
        const QString text = combo.itemText(i);
        const int icon = combo.itemIcon(i).isNull() ? 0 : combo.iconSize().width() + 4;
        const int width = metrics.horizontalAdvance(text) + icon;
        if (width > room)
            cutOff << describe(combo, text, QStringLiteral("%1 px").arg(width), QString::number(room));
    }
}

// A number, date or time field shows its value whole.
void checkSpinBox(const QAbstractSpinBox &spin, QStringList &cutOff)
{
    const auto *edit = spin.findChild<const QLineEdit *>();
    if (!edit || edit->text().isEmpty())
        return;
    // QLineEdit keeps two pixels free on either side of its text.
    const QMargins margins = edit->textMargins();
    const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    const int width = edit->fontMetrics().horizontalAdvance(edit->text());
    if (width > room)
        cutOff << describe(spin, edit->text(), QStringLiteral("%1 px").arg(width), QString::number(room));
}

bool isPicture(const QWidget &widget)
{
    auto *label = qobject_cast<const QLabel *>(&widget);
    return label && !label->pixmap().isNull();
}

// A control placed by hand may run under its neighbour; laid-out ones never
// do. A picture underneath is a background (the splash window's version).
void checkNeighbours(const QWidget &control, const QWidget &window, QStringList &cutOff)
{
    const QWidget *parent = control.parentWidget();
    if (!parent)
        return;
    for (const QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling == &control || sibling->isWindow() || !sibling->isVisibleTo(&window) || isPicture(*sibling))
            continue;
        if (sibling->geometry().intersects(control.geometry()))
            cutOff << describe(control, QStringLiteral("(its place)"), QStringLiteral("no neighbour"),
                               sibling->objectName().isEmpty() ? QString::fromLatin1(sibling->metaObject()->className())
                                                               : sibling->objectName());
    }
}

// What of `control` its parents let the user see, in its own coordinates: a
// control that sticks out of its parent (past a frame's edge, under the end of
// a scroll area's view) is cut there.
QRect shownPart(const QWidget &control, const QWidget &window)
{
    QRect part = control.rect();
    QPoint offset;
    for (const QWidget *widget = &control; widget != &window && !widget->isWindow();
         widget = widget->parentWidget()) {
        offset += widget->pos();
        part &= widget->parentWidget()->rect().translated(-offset);
    }
    return part;
}

void checkInsideParents(const QWidget &control, const QWidget &window, QStringList &cutOff)
{
    const QRect shown = shownPart(control, window);
    if (shown != control.rect())
        cutOff << describe(control, QStringLiteral("(inside its parents)"),
                           QStringLiteral("%1×%2 px shown").arg(control.width()).arg(control.height()),
                           QStringLiteral("%1×%2").arg(shown.width()).arg(shown.height()));
}

// A window opened from the main window at its first size lies within it.
void checkWindowSize(const QWidget &window, QStringList &cutOff)
{
    if (!window.isWindow())
        return;
    const QSize size = window.size();
    if (size.width() > WidgetTextFit::DefaultWindowSize.width() || size.height() > WidgetTextFit::DefaultWindowSize.height())
        cutOff << describe(window, QStringLiteral("(the window)"), QStringLiteral("%1×%2 px").arg(size.width()).arg(size.height()),
                           QStringLiteral("%1×%2").arg(WidgetTextFit::DefaultWindowSize.width())
                               .arg(WidgetTextFit::DefaultWindowSize.height()));
}

// The title bar shows the whole title when the window is as wide as it needs.
void checkTitle(const QWidget &window, QStringList &cutOff)
{
    if (!window.isWindow() || window.windowTitle().isEmpty())
        return;
    const int needed = TitleBarWidth(window);
    if (needed > window.width())
        cutOff << describe(window, QStringLiteral("title %1").arg(window.windowTitle()), QStringLiteral("%1 px").arg(needed),
                           QString::number(window.width()));
}

const QHeaderView *columnHeader(const QAbstractItemView &view)
{
    if (auto *tree = qobject_cast<const QTreeView *>(&view))
        return tree->header();
    if (auto *table = qobject_cast<const QTableView *>(&view))
        return table->horizontalHeader();
    return nullptr;
}

// A header section needs what the style asks for its text (and icon and sort
// mark), in the header's font made bold: a header draws the section of a
// selected column in bold.
void checkHeader(const QAbstractItemView &view, const QHeaderView &header, QStringList &cutOff)
{
    const QAbstractItemModel &model = *view.model();
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.section = section;
        QFont bold = header.font();
        bold.setBold(true);
        option.fontMetrics = QFontMetrics(bold);
        option.text = model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        option.icon = model.headerData(section, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
            option.sortIndicator = header.sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                      : QStyleOptionHeader::SortUp;
        const int needed = header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
        if (!option.text.isEmpty() && needed > header.sectionSize(section))
            cutOff << describe(view, QStringLiteral("header %1").arg(option.text), QStringLiteral("%1 px").arg(needed),
                               QString::number(header.sectionSize(section)));
    }
}

// The width a column gives its cells: the whole view for a list; a table's
// grid line takes a pixel, a tree's first column the indentation of the
// cell's depth.
int cellRoom(const QAbstractItemView &view, const QModelIndex &index)
{
    if (auto *table = qobject_cast<const QTableView *>(&view))
        return table->columnWidth(index.column()) - (table->showGrid() ? 1 : 0);
    if (auto *tree = qobject_cast<const QTreeView *>(&view)) {
        int room = tree->header()->sectionSize(index.column());
        if (index.column() == 0) {
            int depth = tree->rootIsDecorated() ? 1 : 0;
            for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
                ++depth;
            room -= depth * tree->indentation();
        }
        return room;
    }
    return view.viewport()->width();
}

bool columnHidden(const QAbstractItemView &view, int column)
{
    if (auto *header = columnHeader(view))
        return header->isSectionHidden(column);
    auto *list = qobject_cast<const QListView *>(&view);
    return list && column != list->modelColumn();
}

QAbstractItemDelegate &delegateOf(const QAbstractItemView &view, const QModelIndex &index)
{
    if (QAbstractItemDelegate *delegate = view.itemDelegateForColumn(index.column()))
        return *delegate;
    if (QAbstractItemDelegate *delegate = view.itemDelegateForRow(index.row()))
        return *delegate;
    return *view.itemDelegate();
}

// Every cell the view shows, below `parent`, needs what its delegate asks for
// (check box, icon and text with their margins). The children of a collapsed
// branch are not shown.
void checkCells(const QAbstractItemView &view, const QModelIndex &parent, QStringList &cutOff)
{
    const QAbstractItemModel &model = *view.model();
    auto *tree = qobject_cast<const QTreeView *>(&view);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    const int iconSide = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(iconSide, iconSide);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        if (tree && tree->isRowHidden(row, parent))
            continue;
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || columnHidden(view, column))
                continue;
            const int needed = delegateOf(view, index).sizeHint(option, index).width();
            const int room = cellRoom(view, index);
            if (needed > room)
                cutOff << describe(view, text, QStringLiteral("%1 px").arg(needed), QString::number(room));
        }
        const QModelIndex first = model.index(row, 0, parent);
        if (tree && model.hasChildren(first) && tree->isExpanded(first))
            checkCells(view, first, cutOff);
    }
}

// Lists that show pictures wrap their texts under them, so only the other
// views are measured.
void checkItemView(const QAbstractItemView &view, QStringList &cutOff)
{
    if (!view.model())
        return;
    if (auto *list = qobject_cast<const QListView *>(&view); list && list->viewMode() == QListView::IconMode)
        return;
    if (const QHeaderView *header = columnHeader(view); header && !header->isHidden())
        checkHeader(view, *header, cutOff);
    checkCells(view, view.rootIndex(), cutOff);
}

} // namespace

namespace WidgetTextFit {

QStringList TextsCutOff(QWidget &window)
{
    // A layout that has run tells its parent's, which runs at the next round:
    // a few rounds settle a window whose hidden parts were shown again.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cutOff;
    checkTitle(window, cutOff);
    checkWindowSize(window, cutOff);
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&window))
            continue;
        if (auto *label = qobject_cast<const QLabel *>(control); label && !label->text().isEmpty()) {
            checkLabel(*label, cutOff);
            checkNeighbours(*label, window, cutOff);
            checkInsideParents(*label, window, cutOff);
        } else if (auto *button = qobject_cast<const QAbstractButton *>(control); button && !button->text().isEmpty()) {
            checkButton(*button, cutOff);
            checkNeighbours(*button, window, cutOff);
            checkInsideParents(*button, window, cutOff);
        } else if (auto *box = qobject_cast<const QGroupBox *>(control)) {
            checkGroupBox(*box, cutOff);
            checkInsideParents(*box, window, cutOff);
        } else if (auto *combo = qobject_cast<const QComboBox *>(control)) {
            checkComboBox(*combo, cutOff);
            checkInsideParents(*combo, window, cutOff);
        } else if (auto *spin = qobject_cast<const QAbstractSpinBox *>(control)) {
            checkSpinBox(*spin, cutOff);
            checkInsideParents(*spin, window, cutOff);
        } else if (auto *view = qobject_cast<const QAbstractItemView *>(control); view && !view->inherits("QHeaderView")) {
            checkItemView(*view, cutOff);
        }
    }
    return cutOff;
}

void PrintTo(const Language &language, std::ostream *os)
{
    *os << language.name;
}

namespace {

// With QV_FIT_PICTURES naming a folder, every window checked is also kept as
// a picture there, to be looked at by eye in both languages.
void keepPicture(QWidget &window, const char *state)
{
    const QString folder = qEnvironmentVariable("QV_FIT_PICTURES");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    const char *language = test && test->value_param() ? test->value_param() : "";
    QString name = QStringLiteral("%1_%2_%3_%4_%5")
                       .arg(QString::fromUtf8(language), QString::fromUtf8(test ? test->name() : "window"),
                            QString::fromLatin1(window.metaObject()->className()), QString::fromUtf8(state),
                            QString::number(window.width()) + u'x' + QString::number(window.height()));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_x-]+")), QStringLiteral("-"));
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

void ExpectTextsFit(QWidget &window, const char *state)
{
    keepPicture(window, state);
    const QStringList cutOff = TextsCutOff(window);
    EXPECT_TRUE(cutOff.isEmpty()) << window.metaObject()->className() << ", " << state << ":\n"
                                  << cutOff.join(QLatin1Char('\n')).toStdString();
}

} // namespace WidgetTextFit
