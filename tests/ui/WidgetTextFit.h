#pragma once

#include <QStringList>

class QWidget;

// Whether a window's texts fit their controls, in whatever language it shows:
// a check every window's test can run, in English and in Chinese.
namespace WidgetTextFit {

// Every shown label, button, check box, radio button and group-box title of
// `window` whose text, measured with the control's own font, needs more room
// than the control has: wider than a label, higher than a word-wrapped label,
// wider than a button's style asks for it (icon, indicator and margins
// included), or a title beyond its box; and every such label or button that a
// neighbour covers (a picture under it is its background). One line per control, naming it, its text and both sizes
// (or the neighbour). Pending layouts are run first; show the window before.
QStringList TextsCutOff(QWidget &window);

} // namespace WidgetTextFit
