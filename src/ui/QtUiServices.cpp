#include "QtUiServices.h"

#include "WindowTitleWidth.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

namespace {

QWidget *ownerWidget(QObject *owner)
{
    return owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : nullptr;
}

QMessageBox::Icon boxIcon(UiServices::Icon icon)
{
    switch (icon) {
    case UiServices::Icon::Warning:
        return QMessageBox::Warning;
    case UiServices::Icon::Error:
        return QMessageBox::Critical;
    case UiServices::Icon::Question:
        return QMessageBox::Question;
    case UiServices::Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

// Qt's file list writes sizes and dates in the system's locale; the
// editor's language is the default locale (QtTranslations), and the list
// follows it like the dialog's own texts.
class DefaultLocaleFiles : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == DateColumn)
            return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
        // A folder has no size of its own.
        return info.isDir() ? QIdentityProxyModel::data(index, role) : QLocale().formattedDataSize(info.size());
    }

private:
    // QFileSystemModel's columns.
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

// Qt's own file dialog: the platform's dialog would follow the system's
// language rather than the editor's.
QStringList runFileDialog(QObject *owner, const QString &caption, const QString &directory, const QString &filter,
                          QFileDialog::FileMode mode, QFileDialog::AcceptMode acceptMode)
{
    QFileDialog dialog(ownerWidget(owner), caption, directory, QtUiServices::QtFileFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new DefaultLocaleFiles(&dialog));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(acceptMode);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// "*.BMP;*.JPG" → "*.BMP *.JPG": Qt separates the patterns of a filter by blanks.
QString qtPatterns(const QString &patterns)
{
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return patterns.split(separators, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

// One "text (patterns)" entry of Qt's form; empty when there is nothing to offer.
QString qtFilterEntry(QString text, QString patterns)
{
    // The Windows form shows the patterns in the text as well; Qt would read
    // them from there, so only the pattern part after "|" is kept.
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch shown = shownPatterns.match(text);
    if (shown.hasMatch()) {
        if (patterns.trimmed().isEmpty())
            patterns = shown.captured(1);
        text.truncate(shown.capturedStart());
    }
    text = text.trimmed();
    patterns = qtPatterns(patterns);
    if (patterns.isEmpty())
        return text;
    const QString bracketed = QLatin1Char('(') + patterns + QLatin1Char(')');
    return text.isEmpty() ? bracketed : text + QLatin1Char(' ') + bracketed;
}

// Qt's own input boxes are only as wide as their field and prompt, too narrow
// for a long title.
int execInputDialog(QInputDialog &dialog, const QString &caption, const QString &prompt)
{
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    // Asking its size makes the box lay out its controls.
    dialog.minimumSizeHint();
    WidenToTitle(dialog);
    return dialog.exec();
}

} // namespace

QString QtUiServices::QtFileFilter(const QString &windowsFilter)
{
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString entry = qtFilterEntry(parts.at(i), i + 1 < parts.size() ? parts.at(i + 1) : QString());
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries.join(QStringLiteral(";;"));
}

void QtUiServices::showMessage(QObject *owner, Icon icon, const QString &text, const QString &caption)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, ownerWidget(owner));
    WidenToTitle(box);
    box.exec();
}

UiServices::Answer QtUiServices::askYesNo(QObject *owner, const QString &text, const QString &caption,
                                          bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, ownerWidget(owner));
    WidenToTitle(box);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Yes : No;
}

UiServices::Answer QtUiServices::askYesNoCancel(QObject *owner, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    ownerWidget(owner));
    WidenToTitle(box);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default: return Cancel;
    }
}

QString QtUiServices::getOpenFileName(QObject *owner, const QString &caption, const QString &directory,
                                      const QString &filter)
{
    return runFileDialog(owner, caption, directory, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen)
        .value(0);
}

QStringList QtUiServices::getOpenFileNames(QObject *owner, const QString &caption, const QString &directory,
                                           const QString &filter)
{
    return runFileDialog(owner, caption, directory, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString QtUiServices::getSaveFileName(QObject *owner, const QString &caption, const QString &directory,
                                      const QString &filter)
{
    // QFileDialog asks before overwriting an existing file.
    return runFileDialog(owner, caption, directory, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}

QColor QtUiServices::getColor(QObject *owner, const QColor &initial)
{
    return QColorDialog::getColor(initial, ownerWidget(owner));
}

bool QtUiServices::getInteger(QObject *owner, const QString &caption, const QString &prompt, int &value, int minimum,
                             int maximum)
{
    QInputDialog dialog(ownerWidget(owner));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(minimum, maximum);
    dialog.setIntValue(value);
    if (execInputDialog(dialog, caption, prompt) != QDialog::Accepted)
        return false;
    value = dialog.intValue();
    return true;
}

std::optional<QString> QtUiServices::getText(QObject *owner, const QString &caption, const QString &prompt,
                                             const QString &text)
{
    QInputDialog dialog(ownerWidget(owner));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(text);
    if (execInputDialog(dialog, caption, prompt) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool QtUiServices::openFile(QObject *, const QString &fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void QtUiServices::installForApplication()
{
    UiServices::install(std::make_shared<QtUiServices>());
}
