#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLatin1String>
#include <QPushButton>
#include <QVariant>

// The one set of helpers that name and label the controls of the windows.

// Gives a control its documented name, which is also the key of its texts in
// the language file.
template <class Control>
Control *Named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// A named control that also carries the number its change handler tells it
// apart by (the "tag" property); a zero tag is no tag.
template <class Control>
Control *Named(Control *control, const char *name, int tag)
{
    if (tag)
        control->setProperty("tag", tag);
    return Named(control, name);
}

// A named label showing `text`; clicking or its shortcut goes to `buddy`
// when one is given.
inline QLabel *NamedLabel(QWidget *parent, const char *name, const QString &text, QWidget *buddy = nullptr)
{
    auto *label = Named(new QLabel(text, parent), name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// A dialog's OK and Cancel buttons in a row at its right; OK is the default
// button, Cancel closes the dialog with reject. What OK does is the dialog's.
inline QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *ok, QPushButton *cancel)
{
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
