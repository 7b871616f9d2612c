/*
 * Checks how font boxes treat a stored font name that is not installed: the entry reads "name →
 * family" with the family used for drawing, while the document and its RTF keep the stored name.
 * FontNameAt gives the stored name of an entry and currentText() what the user sees, so the tests
 * compare the two separately. LedText's mapping links name and family; the tests change or list
 * that mapping instead of installing fonts. The box of the text editor dialog and those of the
 * option frames must agree.
 */
#include "ControlTestSupport.h"
#include "EasyOleRichEdit.h"
#include "FontControls.h"
#include "LanguageHandler.h"
#include "LedText.h"
#include "MainFormTestSupport.h"
#include "RtfReader.h"
#include "main.h"
#include "CardModelWriter.h"
#include "uRegionInfo.h"
#include "uDialogRtfEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextEdit>

using namespace ControlTest;

namespace {

// Decodes a literal as UTF-8, which "宋体" and the arrow need: read as Latin-1, each of their bytes
// would become a character of its own.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class FontNameBoxTest : public MainFormTest
{
};

TEST_F(FontNameBoxTest, ShowsTheFamilyAMissingDefaultFontIsDrawnWithAndKeepsItsName)
{
    copyShippedLanguages();
    const auto form = makeForm();
    const QString missing = QStringLiteral("Qv Missing Face");
    // The made-up face stands for a missing font, which works only while no installed family bears
    // its name.
    ASSERT_FALSE(QFontDatabase::families().contains(missing));
    struct Case
    {
        int language; // in the shipped language list
        QString defaultFont;
    } cases[] = {{1, u("宋体")}, {2, QStringLiteral("Arial")}};
    for (const Case &c : cases) {
        form->SelectLanguage(c.language);
        ASSERT_EQ(TLanguageHandler::Instance().GetDefaultFontName(), c.defaultFont);
        // Maps the default font to the missing face until this turn of the loop ends, so it counts
        // as missing even where it is installed. It stands before the dialog, so that the box is
        // built with the mapping in force.
        const LedText::ScopedFamilyMapping notInstalled(c.defaultFont, missing);
        TDlgRtfEditor dialog;
        QComboBox *names = dialog.cmbFontName;
        const std::string name = c.defaultFont.toStdString();
        ASSERT_GE(names->currentIndex(), 0) << name << ": the box is blank";
        EXPECT_EQ(TFontControls::FontNameAt(names, names->currentIndex()), c.defaultFont);
        const QString shown = names->currentText();
        const QString prefix = c.defaultFont + u(" → ");
        ASSERT_TRUE(shown.startsWith(prefix)) << shown.toStdString();
        // For "Arial → X" this leaves X, which must be a family that is really installed and not
        // the missing one the mapping names.
        const QString drawn = shown.mid(prefix.size());
        EXPECT_NE(drawn, missing) << name;
        EXPECT_TRUE(QFontDatabase::families().contains(drawn)) << drawn.toStdString();

        // The option frames show the same entry: one list for both.
        QWidget frame;
        TFontControls controls(&frame);
        controls.ShowName(c.defaultFont);
        EXPECT_EQ(controls.cmbFontName->currentText(), shown) << name;
        EXPECT_EQ(itemsOf(*controls.cmbFontName), itemsOf(*names)) << name;

        // Documents keep the stored name, also through the RTF file.
        dialog.show();
        dialog.edtRegionText->textCursor().insertText(QStringLiteral("Face"));
        QTextCursor typed(&dialog.Document().document());
        // charFormat() describes the character before the cursor, so position 2 reads the "a" of
        // "Face"; at position 0 there would be no such character.
        typed.setPosition(2);
        EXPECT_EQ(typed.charFormat().fontFamilies().toStringList().value(0), c.defaultFont);
        QTextDocument read;
        RtfReader::read(dialog.Document().GetRTF().toLatin1(), read);
        QTextCursor stored(&read);
        stored.setPosition(2);
        EXPECT_EQ(stored.charFormat().fontFamilies().toStringList().value(0), c.defaultFont);

        // Choosing an entry writes its stored name.
        dialog.edtRegionText->selectAll();
        // Looked up by item data, the stored name, because the visible text may carry an arrow and
        // a second family.
        chooseItem(names, names->findData(QStringLiteral("Times New Roman")));
        typed.setPosition(2);
        EXPECT_EQ(typed.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
        dialog.hide();
    }
}

TEST_F(FontNameBoxTest, ANameTheListLacksGetsOneEntryWithItsSubstitute)
{
    QWidget frame;
    TFontControls controls(&frame);
    QComboBox *names = controls.cmbFontName;
    const int listed = names->count();
    // Two names in turn, neither in the list. The count is one above the start both times, so the
    // entry for the second name takes the place of the first one's instead of adding to it.
    for (const QString &name : {u("楷体"), QStringLiteral("Qv Unknown Face")}) {
        ASSERT_FALSE(QFontDatabase::families().contains(name));
        controls.ShowName(name);
        EXPECT_EQ(TFontControls::FontNameAt(names, names->currentIndex()), name);
        EXPECT_TRUE(names->currentText().startsWith(name + u(" → "))) << names->currentText().toStdString();
        EXPECT_EQ(names->count(), listed + 1);
    }
    controls.ShowName(QStringLiteral("Arial"));
    EXPECT_EQ(TFontControls::FontNameAt(names, names->currentIndex()), QStringLiteral("Arial"));
    // An empty name selects nothing: index -1 leaves the box blank instead of keeping Arial.
    controls.ShowName(QString());
    EXPECT_EQ(names->currentIndex(), -1);
}

// Undoing everything typed leaves text without a font of its own: the box
// shows the default font that new text gets, not the desktop's.
TEST_F(FontNameBoxTest, AfterAnUndoTheBoxShowsTheDefaultFont)
{
    TDlgRtfEditor dialog;
    dialog.show();
    const QString defaultFont = TLanguageHandler::Instance().GetDefaultFontName();
    dialog.edtRegionText->textCursor().insertText(QStringLiteral("Face"));
    dialog.edtRegionText->undo();
    QApplication::processEvents(); // the tool bar follows on a queued call

    EXPECT_EQ(TFontControls::FontNameAt(dialog.cmbFontName, dialog.cmbFontName->currentIndex()), defaultFont)
        << dialog.cmbFontName->currentText().toStdString();
    // Text without a family of its own is drawn in the document's default font, so the box is
    // right only if both name the same one.
    EXPECT_EQ(dialog.Document().document().defaultFont().family(), defaultFont);
}

// The names documents use most show whole with their stand-in family in the
// font box of every option frame that has one, at the window's first size.
TEST_F(FontNameBoxTest, TheOptionFramesShowEveryMappedNameWhole)
{
    writeCardModels({permissiveCardModel()});
    const auto form = makeForm();
    form->show();
    for (int kind : {rtText, rtFlashText, rtWatch}) {
        // A new program for each kind, so that every region is added to a program without the
        // earlier ones.
        form->AddProgram(true);
        ASSERT_NE(form->AddRegion(kind, true), nullptr) << kind;
        QApplication::processEvents();
        int checked = 0;
        // The search also returns boxes of frames that are not on view. Those are skipped, and the
        // count after the loop must be 1, so a kind whose box never showed can't pass without
        // being measured.
        for (QComboBox *names : form->findChildren<QComboBox *>(QStringLiteral("cmbFontName"))) {
            if (!names->isVisible())
                continue;
            ++checked;
            QStyleOptionComboBox option;
            option.initFrom(names);
            // initFrom copies only the general widget state; the frame flag belongs to the combo
            // box option and can change the size of the edit field, so it is set by hand.
            option.frame = names->hasFrame();
            // The room is what the style leaves for text in this box, without the arrow button,
            // less 2 pixels.
            const int room =
                names->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, names).width()
                - 2;
            for (const QString &name : LedText::mappedStoredNames()) {
                const QString text = names->itemText(names->findData(name));
                EXPECT_LE(names->fontMetrics().horizontalAdvance(text), room) << kind << ": " << text.toStdString();
            }
        }
        EXPECT_EQ(checked, 1) << kind;
    }
}
