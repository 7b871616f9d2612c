/*
 * Walks a window's widgets and replaces their texts with those of the language file. TranslateForm
 * sets the title, then translateChildren hands each child widget to TranslateComponent, which
 * translates a named widget by its kind and goes down into containers through translateChildren
 * again. The section passed down stays that of the window's class until a TFrame starts its own.
 * Lists, trees and menus are matched by position and stop at the shorter side, so extra entries on
 * either side are left alone.
 */
#include "LanguageTranslator.h"

#include "TFrame.h"
#include "WindowTitleWidth.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

#include <optional>

namespace {

// Compares the meta object itself, where qobject_cast would also accept subclasses. A subclass
// that declares Q_OBJECT has a meta object of its own and gives null here.
template <class T>
T *exactly(QObject *object)
{
    return object->metaObject() == &T::staticMetaObject ? static_cast<T *>(object) : nullptr;
}

QString sectionOf(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// A null element gives an empty list, so callers can pass the result of a failed lookup straight
// in and their loops do nothing.
QList<QDomElement> childElements(const QDomElement &element)
{
    QList<QDomElement> children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child);
    return children;
}

// The text an item element gives: its `tag` child's text when it has one,
// its own text when it holds no elements, nothing otherwise (the joined texts
// of a group of elements are never a caption).
std::optional<QString> itemText(const QDomElement &element, const QString &tag)
{
    // With the tag Caption, an element holding a Caption "File" and an Items group gives "File",
    // while one holding only the Items group gives nothing, not the run-together names of its
    // sub-items.
    const QDomElement tagged = element.firstChildElement(tag);
    if (!tagged.isNull())
        return tagged.text();
    if (element.firstChildElement().isNull())
        return element.text();
    return std::nullopt;
}

// Widgets whose children are their own inner parts, never controls of the
// window; everything else (plain widgets, frames, group boxes, scroll areas,
// tab and stacked widgets, splitters) holds controls and is descended into.
bool isContainer(const QObject *object)
{
    if (!object->isWidgetType())
        return false;
    // A QScrollArea is also a QAbstractScrollArea, which the list below rules out, so it has to be
    // let in first.
    if (qobject_cast<const QScrollArea *>(object))
        return true;
    return !qobject_cast<const QAbstractButton *>(object) && !qobject_cast<const QLabel *>(object)
           && !qobject_cast<const QComboBox *>(object) && !qobject_cast<const QAbstractScrollArea *>(object)
           && !qobject_cast<const QAbstractSpinBox *>(object) && !qobject_cast<const QLineEdit *>(object)
           && !qobject_cast<const QMenu *>(object) && !qobject_cast<const QMenuBar *>(object)
           && !qobject_cast<const QToolBar *>(object) && !qobject_cast<const QTabBar *>(object)
           && !qobject_cast<const QAbstractSlider *>(object) && !qobject_cast<const QProgressBar *>(object);
}

} // namespace

TLanguageTranslator::TLanguageTranslator(const TLanguageHandler &handler) : m_handler(handler)
{
}

bool TLanguageTranslator::TranslateForm(QWidget *window) const
{
    const QString section = sectionOf(window);
    if (m_handler.IsLoaded()) {
        // The empty default stands for a missing entry, and the window then keeps the title it
        // has.
        const QString caption = m_handler.GetText(section, QStringLiteral("Caption"), QString());
        if (!caption.isEmpty())
            window->setWindowTitle(caption);
    }
    // A small dialog's title in either language may be wider than its controls.
    WidenToTitle(*window);
    return m_handler.IsLoaded() && translateChildren(section, window);
}

bool TLanguageTranslator::TranslateComponents(QWidget *container) const
{
    if (!m_handler.IsLoaded())
        return true;
    return translateChildren(sectionOf(container), container);
}

bool TLanguageTranslator::translateChildren(const QString &section, QObject *container) const
{
    // Only direct children are listed here; deeper ones come through the recursion. Layouts and
    // actions are not widgets and are passed over, the actions being reached through their menu or
    // tool bar instead.
    for (QObject *child : container->children()) {
        if (child->isWidgetType() && !TranslateComponent(section, child))
            return false;
    }
    return true;
}

bool TLanguageTranslator::TranslateComponent(const QString &section, QObject *component) const
{
    // Keys are built from the object name, so an unnamed widget has no texts of its own to look
    // up.
    if (!component->objectName().isEmpty() && !translateByKind(section, component))
        return false;
    // Must come before the container test, which would otherwise enter the frame with the outer
    // window's section and look up its controls under the wrong class.
    if (auto *frame = qobject_cast<TFrame *>(component))
        return TranslateComponents(frame);
    // Layout-only widgets (a central widget, a scroll area's viewport) rarely
    // carry names, yet hold named controls, so containers are entered either way.
    if (isContainer(component))
        return translateChildren(section, component);
    return true;
}

// The classes are compared exactly, so at most one branch applies. A widget that fits none, such
// as a specialised subclass, is left as it is and counts as success.
bool TLanguageTranslator::translateByKind(const QString &section, QObject *component) const
{
    if (exactly<QLabel>(component) || exactly<QCheckBox>(component) || exactly<QRadioButton>(component)
        || exactly<QPushButton>(component) || exactly<QToolButton>(component)) {
        translateCaptionAndHint(section, component);
    } else if (auto *groupBox = exactly<QGroupBox>(component)) {
        const QString caption = m_handler.GetText(section, groupBox->objectName() + QStringLiteral(".Caption"), {});
        if (!caption.isEmpty())
            groupBox->setTitle(caption);
    } else if (auto *combo = exactly<QComboBox>(component)) {
        translateComboBox(section, combo);
    } else if (auto *memo = exactly<QPlainTextEdit>(component)) {
        translateMemo(section, memo);
    } else if (auto *toolBar = exactly<QToolBar>(component)) {
        return translateToolBar(section, toolBar);
    } else if (auto *tree = exactly<QTreeWidget>(component)) {
        translateTree(section, tree);
    } else if (auto *menu = exactly<QMenu>(component)) {
        return translateMenuItems(menu->actions(),
                                  m_handler.FindNode(section, menu->objectName() + QStringLiteral(".Items")));
    } else if (auto *menuBar = exactly<QMenuBar>(component)) {
        return translateMenuItems(menuBar->actions(),
                                  m_handler.FindNode(section, menuBar->objectName()
                                                                  + QStringLiteral(".ActionBars.ActionBar.Items")));
    }
    return true;
}

// Labels, buttons and tool-bar actions all carry "text" and "toolTip" properties.
void TLanguageTranslator::translateCaptionAndHint(const QString &section, QObject *component) const
{
    // Setting the properties by name serves widgets and QAction alike, which share no base class
    // with a setText.
    const QString name = component->objectName();
    const QString caption = m_handler.GetText(section, name + QStringLiteral(".Caption"), {});
    if (!caption.isEmpty())
        component->setProperty("text", caption);
    const QString hint = m_handler.GetText(section, name + QStringLiteral(".Hint"), {});
    if (!hint.isEmpty())
        component->setProperty("toolTip", hint);
}

void TLanguageTranslator::translateComboBox(const QString &section, QComboBox *combo) const
{
    QStringList items;
    m_handler.GetList(section, combo->objectName() + QStringLiteral(".Items"), items, {});
    // Texts are changed in place, as clearing and refilling would lose the selection. With three
    // items and two texts, the third item keeps its own.
    for (int i = 0; i < combo->count() && i < items.size(); ++i)
        combo->setItemText(i, items.at(i));
}

void TLanguageTranslator::translateMemo(const QString &section, QPlainTextEdit *memo) const
{
    const QString key = memo->objectName() + QStringLiteral(".Items");
    // setPlainText replaces the whole content, so a memo without an entry has to return before it
    // to keep its lines.
    if (m_handler.FindNode(section, key).isNull())
        return;
    QStringList lines;
    m_handler.GetList(section, key, lines, {});
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TLanguageTranslator::translateToolBar(const QString &section, QToolBar *toolBar) const
{
    for (QAction *action : toolBar->actions()) {
        auto *widgetAction = qobject_cast<QWidgetAction *>(action);
        // QToolBar wraps an added widget in a QWidgetAction. This is the only way to such widgets,
        // since a tool bar is not entered as a container.
        if (widgetAction && widgetAction->defaultWidget()) {
            if (!TranslateComponent(section, widgetAction->defaultWidget()))
                return false;
        } else if (!action->isSeparator() && !action->objectName().isEmpty()) {
            translateCaptionAndHint(section, action);
        }
    }
    return true;
}

void TLanguageTranslator::translateTree(const QString &section, QTreeWidget *tree) const
{
    const QString name = tree->objectName();
    const QList<QDomElement> nodes = childElements(m_handler.FindNode(section, name + QStringLiteral(".Items")));
    const QString textTag = QStringLiteral("Text");
    // Only two levels are translated: top-level items and their direct children. An element
    // without an Items child gives an empty list, and that item's children keep their texts.
    for (int i = 0; i < tree->topLevelItemCount() && i < nodes.size(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (const auto text = itemText(nodes.at(i), textTag))
            item->setText(0, *text);
        const QList<QDomElement> children = childElements(nodes.at(i).firstChildElement(QStringLiteral("Items")));
        for (int j = 0; j < item->childCount() && j < children.size(); ++j) {
            if (const auto text = itemText(children.at(j), textTag))
                item->child(j)->setText(0, *text);
        }
    }
    // Columns are numbered on their own, and their texts stand under Caption where the items use
    // Text.
    const QList<QDomElement> columns = childElements(m_handler.FindNode(section, name + QStringLiteral(".Columns")));
    for (int i = 0; i < tree->columnCount() && i < columns.size(); ++i) {
        if (const auto text = itemText(columns.at(i), QStringLiteral("Caption")))
            tree->headerItem()->setText(i, *text);
    }
}

bool TLanguageTranslator::TranslateMenuItem(QAction *item, const QDomElement &element) const
{
    // Elements from translateMenuItems are never null; this serves direct callers whose lookup
    // found nothing.
    if (element.isNull())
        return true;
    const auto caption = itemText(element, QStringLiteral("Caption"));
    // A separator keeps its text, since some styles draw a separator with text as a heading.
    if (caption && !item->isSeparator())
        item->setText(*caption);
    // Sub-menus go back through translateMenuItems, so menus of any depth are covered, each level
    // reading the Items child of its own element.
    if (item->menu())
        return translateMenuItems(item->menu()->actions(), element.firstChildElement(QStringLiteral("Items")));
    return true;
}

bool TLanguageTranslator::translateMenuItems(const QList<QAction *> &items, const QDomElement &list) const
{
    const QList<QDomElement> elements = childElements(list);
    // Separators count as positions too: for Open, a separator and Exit the file needs three
    // elements, and Exit takes the third.
    for (int i = 0; i < items.size() && i < elements.size(); ++i) {
        if (!TranslateMenuItem(items.at(i), elements.at(i)))
            return false;
    }
    return true;
}
