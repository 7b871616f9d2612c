/*
 * Builds one result page as a form: a headline, three caption and value rows, an optional note and
 * a row of buttons. The value labels start empty and the buttons start unconnected, so the page's
 * user fills and connects them through the public pointers.
 */
#include "CardFoundPage.h"

#include "DialogControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CardFoundPage::CardFoundPage(QWidget *parent, const Names &names, const char *headlineText, QLabel *note)
    : page(Named(new QWidget(parent), names.page))
{
    headline = NamedLabel(page, names.headline, QString::fromUtf8(headlineText));
    typeCaption = NamedLabel(page, names.typeCaption, QStringLiteral("通讯模式："));
    type = NamedLabel(page, names.type, QString());
    portCaption = NamedLabel(page, names.portCaption, QStringLiteral("端口号："));
    port = NamedLabel(page, names.port, QString());
    cardCaption = NamedLabel(page, names.cardCaption, QStringLiteral("控制卡型号："));
    card = NamedLabel(page, names.card, QString());
    // Both button names are fixed here instead of coming from the names passed in.
    save = Named(new QPushButton(QStringLiteral("保存并退出"), page), "btnSave");
    setMonitor = Named(new QPushButton(QStringLiteral("设置屏体参数"), page), "btnSetMonitor");
    auto *layout = new QFormLayout(page);
    layout->addRow(headline);
    layout->addRow(typeCaption, type);
    layout->addRow(portCaption, port);
    layout->addRow(cardCaption, card);
    if (note) {
        // Reparenting hands the caller's label to the page, which then deletes it along with its
        // other children.
        note->setParent(page);
        layout->addRow(note);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(setMonitor);
    layout->addRow(buttons);
}
