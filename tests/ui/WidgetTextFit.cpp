#include "WidgetTextFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>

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
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const int width = metrics.horizontalAdvance(word);
            if (width > room.width())
                cutOff << describe(label, word, QStringLiteral("%1 px").arg(width), QString::number(room.width()));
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

} // namespace

namespace WidgetTextFit {

QStringList TextsCutOff(QWidget &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList cutOff;
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&window))
            continue;
        if (auto *label = qobject_cast<const QLabel *>(control); label && !label->text().isEmpty()) {
            checkLabel(*label, cutOff);
            checkNeighbours(*label, window, cutOff);
        } else if (auto *button = qobject_cast<const QAbstractButton *>(control); button && !button->text().isEmpty()) {
            checkButton(*button, cutOff);
            checkNeighbours(*button, window, cutOff);
        } else if (auto *box = qobject_cast<const QGroupBox *>(control)) {
            checkGroupBox(*box, cutOff);
        } else if (auto *combo = qobject_cast<const QComboBox *>(control)) {
            checkComboBox(*combo, cutOff);
        }
    }
    return cutOff;
}

void PrintTo(const Language &language, std::ostream *os)
{
    *os << language.name;
}

void ExpectTextsFit(QWidget &window, const char *state)
{
    const QStringList cutOff = TextsCutOff(window);
    EXPECT_TRUE(cutOff.isEmpty()) << window.metaObject()->className() << ", " << state << ":\n"
                                  << cutOff.join(QLatin1Char('\n')).toStdString();
}

} // namespace WidgetTextFit
