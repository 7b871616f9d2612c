#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the product's name and version and a short notice.
class TDlgAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgAbout(QWidget *parent = nullptr);

    QLabel *ImageLogo = nullptr;
    QLabel *LabelAppName = nullptr;
    QLabel *LabelAppVersion = nullptr;
    QPlainTextEdit *MemoAppNote = nullptr;
    QPushButton *btnOK = nullptr;
};
