/*
 * Translates one hand-built window from a small XML language file and checks which texts are
 * replaced and which stay. The fixture writes the file to a temporary folder, loads it through a
 * TLanguageHandler and builds the controls, most of them with Chinese texts; each test then runs a
 * TLanguageTranslator over the form or its frame and compares. Texts pair with XML elements by
 * class name for a window or frame, by object name for controls and actions, and by position for
 * list items, tree nodes and menu entries.
 */
#include "LanguageTranslator.h"
#include "TFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// The kinds of windows and controls the translation meets, each with its own class name.
class TTestForm : public QWidget
{
    Q_OBJECT
};

// Q_OBJECT gives the class its own metaobject name, which matches the name of its section in the
// XML; without the macro className() would report a base class.
class TTestOptionFrame : public TFrame
{
    Q_OBJECT

public:
    using TFrame::TFrame;
};

// The file lists items for cmbColor just as for cmbMode, yet here they must not be applied: only
// the class of the box sets the two apart.
class TColorLikeComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

namespace {

// Several entries do not match the form one to one: three items for a combo box of five, two
// columns for a tree of three, a node without Text. lblFrame stands in both sections with
// different texts, so a lookup in the wrong section shows up in the result.
const QByteArray TranslationXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language>
  <TTestForm>
    <Caption>Test window</Caption>
    <lblName><Caption>Name:</Caption><Hint>The sign's name</Hint></lblName>
    <lblEmpty><Caption></Caption><Hint>Only a hint</Hint></lblEmpty>
    <lblNested><Caption>Nested</Caption></lblNested>
    <grpOptions><Caption>Options</Caption></grpOptions>
    <chkAuto><Caption>Automatic</Caption></chkAuto>
    <cmbMode><Items><I>One</I><I>Two</I><I>Three</I></Items></cmbMode>
    <cmbColor><Items><I>Red</I><I>Green</I></Items></cmbColor>
    <memNotes><Items><I>first</I><I>second</I></Items></memNotes>
    <treeList>
      <Items>
        <Node><Text>Displays</Text><Items><I>Display A</I><I>Display B</I></Items></Node>
        <Node><Other>no Text child</Other></Node>
      </Items>
      <Columns><C>Name</C><C>Size</C></Columns>
    </treeList>
    <pmTree>
      <Items>
        <I>Copy</I>
        <I><Caption>Add</Caption><Items><I>Program</I><I><Caption>Region</Caption></I></Items></I>
        <I><Items><I>x</I></Items></I>
      </Items>
    </pmTree>
    <menuBar>
      <ActionBars><ActionBar><Items>
        <I><Caption>File</Caption><Items><I>New</I><I>Open</I></Items></I>
      </Items></ActionBar></ActionBars>
    </menuBar>
    <tbMain>
      <actSend><Caption>Send</Caption><Hint>Send to the card</Hint></actSend>
    </tbMain>
    <actSend><Caption>Send</Caption><Hint>Send to the card</Hint></actSend>
    <lblFrame><Caption>form's text, not the frame's</Caption></lblFrame>
  </TTestForm>
  <TTestOptionFrame>
    <lblFrame><Caption>Frame label</Caption></lblFrame>
  </TTestOptionFrame>
</Language>
)";

// The object name ties a widget to its XML element. The parent owns the widget; with a null
// parent, another owner has to take it later.
template <class T>
T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

class Translation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir root(dir.path());
        root.mkdir(QStringLiteral("Languages"));
        // The ini names the XML file, so both must be on disk before the handler is built.
        write(root.filePath(QStringLiteral("Languages/Languages.ini")), "[Defines]\r\nTest=test.xml\r\n");
        write(root.filePath(QStringLiteral("Languages/test.xml")), TranslationXml);
        handler = std::make_unique<TLanguageHandler>(&document, nullptr, TLanguageHandler::Environment{dir.path(), 1033});
        // A fatal failure here ends SetUp before the form is built and keeps the test body from
        // running, so the control pointers are not used while null.
        ASSERT_TRUE(handler->IsLoaded());
        buildForm();
    }

    // The file is closed, and its bytes flushed, when the QFile goes out of scope, so the handler
    // can read it right after the call.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void buildForm()
    {
        form.setWindowTitle(QStringLiteral("窗口"));
        label = named<QLabel>(&form, "lblName");
        label->setText(QStringLiteral("名称："));
        emptyCaption = named<QLabel>(&form, "lblEmpty");
        emptyCaption->setText(QStringLiteral("保留"));

        // The panel has no object name and so no element; its label is reached only if the search
        // goes on through such widgets.
        auto *unnamedPanel = new QWidget(&form);
        nested = named<QLabel>(unnamedPanel, "lblNested");

        auto *group = named<QGroupBox>(&form, "grpOptions");
        groupBox = group;
        // The parent is the group box, while chkAuto stands directly under TTestForm in the XML:
        // the nesting of widgets is not mirrored there.
        checkBox = named<QCheckBox>(group, "chkAuto");

        combo = named<QComboBox>(&form, "cmbMode");
        // With three items in the XML, positions 0 to 2 become One, Two and Three, and 项3 and 项4
        // stay. The selection is put on the last item, which has no translation, to show that it
        // survives.
        for (int i = 0; i < 5; ++i)
            combo->addItem(QStringLiteral("项%1").arg(i));
        combo->setCurrentIndex(4);
        colorCombo = named<TColorLikeComboBox>(&form, "cmbColor");
        colorCombo->addItems({QStringLiteral("红"), QStringLiteral("绿")});

        memo = named<QPlainTextEdit>(&form, "memNotes");
        memo->setPlainText(QStringLiteral("旧"));

        tree = named<QTreeWidget>(&form, "treeList");
        tree->setColumnCount(3);
        tree->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("状态")});
        auto *displays = new QTreeWidgetItem(tree, {QStringLiteral("显示屏")});
        new QTreeWidgetItem(displays, {QStringLiteral("屏1")});
        // This item gets a child on a third level, for which the XML has no entry.
        auto *deeper = new QTreeWidgetItem(displays, {QStringLiteral("屏2")});
        new QTreeWidgetItem(deeper, {QStringLiteral("节目")});
        new QTreeWidgetItem(tree, {QStringLiteral("其他")});

        popup = named<QMenu>(&form, "pmTree");
        popup->addAction(QStringLiteral("复制"));
        QMenu *add = popup->addMenu(QStringLiteral("添加"));
        add->addAction(QStringLiteral("节目"));
        add->addAction(QStringLiteral("区域"));
        popup->addAction(QStringLiteral("保留"));

        auto *bar = named<QMenuBar>(&form, "menuBar");
        QMenu *file = bar->addMenu(QStringLiteral("文件"));
        file->addAction(QStringLiteral("新建"));
        // The separator takes position 1, where the XML has Open; it must stay a separator without
        // text.
        file->addSeparator();
        menuBar = bar;

        toolBar = named<QToolBar>(&form, "tbMain");
        send = toolBar->addAction(QStringLiteral("发送"));
        // The XML has actSend both inside tbMain and directly under the form, with equal texts, so
        // the checks hold whichever of them is used.
        send->setObjectName(QStringLiteral("actSend"));
        // Shares its object name with the label on the form, so one element serves both. It starts
        // without a parent, and addWidget hands it to the tool bar.
        toolBarLabel = named<QLabel>(nullptr, "lblName");
        toolBar->addWidget(toolBarLabel);

        frame = named<TTestOptionFrame>(&form, "frmOption");
        frameLabel = named<QLabel>(frame, "lblFrame");
    }

    // Members are destroyed in reverse order: the form with its child widgets first, then the
    // handler, then the document whose address the handler was given, and last the folder with the
    // files.
    QTemporaryDir dir;
    QDomDocument document;
    std::unique_ptr<TLanguageHandler> handler;

    TTestForm form;
    QLabel *label = nullptr;
    QLabel *emptyCaption = nullptr;
    QLabel *nested = nullptr;
    QGroupBox *groupBox = nullptr;
    QCheckBox *checkBox = nullptr;
    QComboBox *combo = nullptr;
    QComboBox *colorCombo = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTreeWidget *tree = nullptr;
    QMenu *popup = nullptr;
    QMenuBar *menuBar = nullptr;
    QToolBar *toolBar = nullptr;
    QAction *send = nullptr;
    QLabel *toolBarLabel = nullptr;
    TTestOptionFrame *frame = nullptr;
    QLabel *frameLabel = nullptr;
};

// Separators are not skipped, so each adds its own text to the list.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

} // namespace

TEST_F(Translation, CaptionsAndHintsOfControls)
{
    ASSERT_TRUE(TLanguageTranslator(*handler).TranslateForm(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Test window"));
    EXPECT_EQ(label->text(), QStringLiteral("Name:"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("The sign's name"));
    EXPECT_EQ(emptyCaption->text(), QStringLiteral("保留")); // an empty text never replaces
    EXPECT_EQ(emptyCaption->toolTip(), QStringLiteral("Only a hint"));
    EXPECT_EQ(nested->text(), QStringLiteral("Nested"));       // inside an unnamed panel
    EXPECT_EQ(groupBox->title(), QStringLiteral("Options"));
    EXPECT_EQ(checkBox->text(), QStringLiteral("Automatic")); // inside the group box
    EXPECT_EQ(send->text(), QStringLiteral("Send"));
    EXPECT_EQ(send->toolTip(), QStringLiteral("Send to the card"));
    EXPECT_EQ(toolBarLabel->text(), QStringLiteral("Name:"));  // a widget on the tool bar
}

TEST_F(Translation, ListsKeepTheirCountAndSelection)
{
    TLanguageTranslator(*handler).TranslateForm(&form);
    // The count comes first: extra or dropped items would make the checks by index below
    // misleading.
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("One"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Three"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("项3"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("项4"));
    EXPECT_EQ(combo->currentIndex(), 4);
    // A memo differs from a combo box: the items replace its whole text, joined by line breaks, so
    // one old line becomes two.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("first\nsecond"));
}

TEST_F(Translation, ASpecialisedComboBoxKeepsItsItems)
{
    TLanguageTranslator(*handler).TranslateForm(&form);
    EXPECT_EQ(colorCombo->itemText(0), QStringLiteral("红"));
    EXPECT_EQ(colorCombo->itemText(1), QStringLiteral("绿"));
}

TEST_F(Translation, TreeNodesTwoLevelsDeepAndColumns)
{
    TLanguageTranslator(*handler).TranslateForm(&form);
    QTreeWidgetItem *displays = tree->topLevelItem(0);
    EXPECT_EQ(displays->text(0), QStringLiteral("Displays"));
    EXPECT_EQ(displays->child(0)->text(0), QStringLiteral("Display A"));
    EXPECT_EQ(displays->child(1)->text(0), QStringLiteral("Display B"));
    EXPECT_EQ(displays->child(1)->child(0)->text(0), QStringLiteral("节目"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("其他")); // no Text child: kept
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Size"));
    // The XML names two columns, so the third header keeps its text.
    EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("状态"));
}

TEST_F(Translation, MenusByPosition)
{
    TLanguageTranslator(*handler).TranslateForm(&form);
    const QList<QAction *> items = popup->actions();
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Copy"));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Add"));
    // Both ways of writing an entry give a text: Program stands directly in its element, Region
    // inside a Caption.
    EXPECT_EQ(actionTexts(items.at(1)->menu()), (QStringList{QStringLiteral("Program"), QStringLiteral("Region")}));
    // An element holding only sub-items gives no caption.
    EXPECT_EQ(items.at(2)->text(), QStringLiteral("保留"));

    QMenu *file = menuBar->actions().at(0)->menu();
    EXPECT_EQ(menuBar->actions().at(0)->text(), QStringLiteral("File"));
    EXPECT_EQ(file->actions().at(0)->text(), QStringLiteral("New"));
    EXPECT_TRUE(file->actions().at(1)->isSeparator());
    EXPECT_TRUE(file->actions().at(1)->text().isEmpty());
}

TEST_F(Translation, AFrameIsTranslatedInItsOwnSection)
{
    TLanguageTranslator(*handler).TranslateForm(&form);
    EXPECT_EQ(frameLabel->text(), QStringLiteral("Frame label"));

    // Another text is set so that the second check cannot pass on the result of the first. This
    // time the translation starts at the frame itself, not at the form that holds it.
    frameLabel->setText(QStringLiteral("标签"));
    ASSERT_TRUE(TLanguageTranslator(*handler).TranslateComponents(frame));
    EXPECT_EQ(frameLabel->text(), QStringLiteral("Frame label"));
}

TEST_F(Translation, NothingChangesWithoutALanguageFile)
{
    // The ini still names the file; only the XML is gone. The fixture's handler was loaded before
    // this, so a second one is made over an empty document of its own.
    QDir(dir.path()).remove(QStringLiteral("Languages/test.xml"));
    QDomDocument empty;
    const TLanguageHandler withoutFile(&empty, nullptr, TLanguageHandler::Environment{dir.path(), 1033});
    ASSERT_FALSE(withoutFile.IsLoaded());
    EXPECT_FALSE(TLanguageTranslator(withoutFile).TranslateForm(&form));
    // The two calls report differently without a language: TranslateForm returns false,
    // TranslateComponents true. Its result therefore does not tell whether a text was changed.
    EXPECT_TRUE(TLanguageTranslator(withoutFile).TranslateComponents(frame));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("窗口"));
    EXPECT_EQ(label->text(), QStringLiteral("名称："));
}

#include "LanguageTranslatorTest.moc"
