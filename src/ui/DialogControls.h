#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLatin1String>
#include <QPushButton>

// Gives a control its documented name, which is also the key of its texts in
// the language file.
template <class Control>
Control *Named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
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
