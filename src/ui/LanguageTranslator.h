#pragma once

#include "LanguageHandler.h"

#include <QDomElement>
#include <QString>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QObject;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QWidget;

// Puts the texts of the loaded language file on a window's controls. A
// window's section is its class name (metaObject()->className(), so every
// window class declares Q_OBJECT); a control is found by its objectName under
// the keys name + ".Caption", ".Hint", ".Items" or ".Columns".
//
// Controls are matched by their exact class, so a specialised control (a
// subclass with Q_OBJECT, such as a colour combo box) keeps its own texts:
//   QLabel, QCheckBox, QRadioButton, QPushButton, QToolButton: ".Caption" → text, ".Hint" → tool tip
//   QGroupBox: ".Caption" → title
//   QComboBox: ".Items" → item texts by position (no item added or removed; selection kept)
//   QPlainTextEdit (a memo): ".Items" → all lines
//   QToolBar: each action translated like a tool button, each added widget like a control
//   QTreeWidget: ".Items" → top-level texts ("Text" child) and their children's texts
//                (children of "Items"); ".Columns" → header texts
//   QMenu (a popup menu): ".Items" → its actions, TranslateMenuItem by position
//   QMenuBar (the action bar): ".ActionBars.ActionBar.Items" → its menus, TranslateMenuItem by position
// Empty texts never replace a caption or hint. Containers are descended into,
// named or not; controls are not. A TFrame is translated in its own class's
// section (TranslateComponents).
class TLanguageTranslator
{
public:
    explicit TLanguageTranslator(const TLanguageHandler &handler = TLanguageHandler::Instance());

    // False when no language file is loaded; otherwise the window's caption
    // ("Caption" in its section) and every control it holds; room for the title always.
    bool TranslateForm(QWidget *window) const;
    // Every control of `container` in the section of the container's class;
    // true when no language file is loaded.
    bool TranslateComponents(QWidget *container) const;
    bool TranslateComponent(const QString &section, QObject *component) const;
    // The item's caption from the element's "Caption" child, or from the
    // element's own text when it holds no elements; then its sub-items, by
    // position, from the children of the element's "Items" child.
    bool TranslateMenuItem(QAction *item, const QDomElement &element) const;

private:
    bool translateChildren(const QString &section, QObject *container) const;
    bool translateByKind(const QString &section, QObject *component) const;
    void translateCaptionAndHint(const QString &section, QObject *component) const;
    void translateComboBox(const QString &section, QComboBox *combo) const;
    void translateMemo(const QString &section, QPlainTextEdit *memo) const;
    bool translateToolBar(const QString &section, QToolBar *toolBar) const;
    void translateTree(const QString &section, QTreeWidget *tree) const;
    bool translateMenuItems(const QList<QAction *> &items, const QDomElement &list) const;

    const TLanguageHandler &m_handler;
};
