#include "QtUiServices.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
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

} // namespace

void QtUiServices::showMessage(QObject *owner, Icon icon, const QString &text, const QString &caption)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, ownerWidget(owner));
    box.exec();
}

UiServices::Answer QtUiServices::askYesNo(QObject *owner, const QString &text, const QString &caption,
                                          bool defaultYes)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, ownerWidget(owner));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Yes : No;
}

QString QtUiServices::getOpenFileName(QObject *owner, const QString &caption, const QString &directory,
                                      const QString &filter)
{
    return QFileDialog::getOpenFileName(ownerWidget(owner), caption, directory, filter);
}

QStringList QtUiServices::getOpenFileNames(QObject *owner, const QString &caption, const QString &directory,
                                           const QString &filter)
{
    return QFileDialog::getOpenFileNames(ownerWidget(owner), caption, directory, filter);
}

QString QtUiServices::getSaveFileName(QObject *owner, const QString &caption, const QString &directory,
                                      const QString &filter)
{
    // QFileDialog asks before overwriting an existing file.
    return QFileDialog::getSaveFileName(ownerWidget(owner), caption, directory, filter);
}

QColor QtUiServices::getColor(QObject *owner, const QColor &initial)
{
    return QColorDialog::getColor(initial, ownerWidget(owner));
}

void QtUiServices::installForApplication()
{
    UiServices::install(std::make_shared<QtUiServices>());
}
