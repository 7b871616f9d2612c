#pragma once

#include "ColorComboBox.h"
#include "uDataDefines.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QToolButton;
class QWidget;

// One font change that the user made: the one attribute touched. The others
// keep their values in whatever the change is applied to, also where the
// controls show no selection for them (a font that is not installed, a size
// outside the list).
struct TFontEdit
{
    enum Attribute { Name, Size, Bold, Italic, Underline };

    Attribute attribute = Name;
    QString name;
    int size = 0;
    bool on = false;

    void ApplyTo(TLedFontRecord &font) const;
};

// A region's font changed by one user edit and handed back to the region
// (through its SetFont, which reports the change and repaints).
template <class Region>
void ApplyFontEdit(Region &region, const TFontEdit &edit)
{
    TLedFontRecord font = region.Font();
    edit.ApplyTo(font);
    region.SetFont(font);
}

template <class Region>
void ApplyFontColor(Region &region, std::int32_t color)
{
    TLedFontRecord font = region.Font();
    font.Color = color;
    region.SetFont(font);
}

// The font name and size lists and the bold, italic and underline buttons of
// the option frames, made on `parent` under their own names. Only user edits
// reach OnEdit; showing a font never does.
class TFontControls : public QObject
{
public:
    static constexpr int MinFontSize = 5;

    explicit TFontControls(QWidget *parent);

    QComboBox *cmbFontName;
    QComboBox *cmbFontSize;
    QToolButton *ToolButtonBold;
    QToolButton *ToolButtonItalic;
    QToolButton *ToolButtonUnderline;

    std::function<void(const TFontEdit &)> OnEdit;

    // User edits of these controls and of the font colour list `color` go to
    // the region `editable` gives (null: none is written).
    template <class Region>
    void ConnectTo(TEasyColorComboBox *color, std::function<Region *()> editable)
    {
        OnEdit = [editable](const TFontEdit &edit) {
            if (Region *region = editable())
                ApplyFontEdit(*region, edit);
        };
        connect(color, &TEasyColorComboBox::colorEdited, this, [editable](std::int32_t value) {
            if (Region *region = editable())
                ApplyFontColor(*region, value);
        });
    }

    // The three buttons side by side.
    QHBoxLayout *makeStyleLayout() const;
    // The group 字体 (GroupBoxFont) on `parent` holding a new set of controls:
    // the lists side by side, the buttons below them.
    static QGroupBox *MakeFontGroup(QWidget *parent, TFontControls *&controls);

    // Name and size select their entries, none when the list lacks them.
    void ShowFont(const TLedFontRecord &font);
    void ShowName(const QString &name);
    void ShowSize(const QString &size);
    void ShowStyles(bool bold, bool italic, bool underline);

    // The font names a list offers: the document font names that the program
    // maps to installed families (宋体, Arial, …), then the installed families.
    static QStringList FontNames();
    // A font name list as the option frames and the rich-text editor show
    // it: each entry holds a name as documents store it, and its text also
    // names the family the text is really drawn with when that is another
    // one ("宋体 → AR PL UMing CN").
    static void FillFontNames(QComboBox *combo);
    // Selects the entry of a stored name; a name the list lacks gets an entry
    // of its own (one at a time), so the list always shows what the text is
    // drawn with. None for an empty name. Gives the index.
    static int ShowFontName(QComboBox *combo, const QString &storedName);
    // The stored name of an entry; empty for none.
    static QString FontNameAt(const QComboBox *combo, int index);
    // "5" up to the settings store's largest font size.
    static QStringList FontSizes();
    // Selects the entry with exactly that text, or none; gives its index.
    static int SelectText(QComboBox *combo, const QString &text);

private:
    QToolButton *makeStyleButton(const char *name, const QString &hint, const QFont &glyphFont, const QString &glyph,
                                 QWidget *parent);
    void report(TFontEdit::Attribute attribute, bool on = false);
};
