#pragma once

#include <QSize>
#include <QStringList>

#include <ostream>

class QWidget;

// Whether a window's texts fit their controls, in whatever language it shows:
// a check every window's test can run, in English and in Chinese.
namespace WidgetTextFit {

// The main window's size at its first start; every other window fits inside it.
inline constexpr QSize DefaultWindowSize{1028, 665};

// Every shown label, button, check box, radio button and group-box title of
// `window` whose text, measured with the control's own font, needs more room
// than the control has: wider than a label, higher than a word-wrapped label,
// wider than a button's style asks for it (icon, indicator and margins
// included), or a title beyond its box; every such label or button that a
// neighbour covers (a picture under it is its background); and every such
// control, group box or drop-down list that sticks out of a parent (a frame
// wider than its panel, the part of a scroll area's contents outside its view). One line per control, naming it, its text and both sizes
// (or the neighbour); and every item of a shown drop-down list that its
// closed field would cut (lists kept short on purpose and lists that draw
// their own items aside); every header section and shown cell of a list, table
// or tree view that its column (for a list, the view) is too narrow for (icon
// lists aside: they wrap under the pictures); and, for a window, a title its
// title bar would cut (see TitleBarWidth) and a size beyond the main window's
// first size. A number, date or time field must show its value whole. Pending
// layouts are run first; show the window before.
QStringList TextsCutOff(QWidget &window);

// A shipped language, for window tests run in each.
struct Language
{
    const char *name;
    // The system language that chooses its shipped file.
    int systemLanguageId;
    // Its entry in the language menu.
    const char *menuEntry;
};

inline const Language English{"English", 1033, "English"};
inline const Language Chinese{"Chinese", 2052, "简体中文"};

void PrintTo(const Language &language, std::ostream *os);

// A test failure that lists every text of `window` cut off in `state`.
void ExpectTextsFit(QWidget &window, const char *state);

} // namespace WidgetTextFit
