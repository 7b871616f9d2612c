/*
 * Builds the About box completely in its constructor: a logo, the product's name, the version and
 * a read-only notice above an OK button. The widgets are children of the dialog, which deletes
 * them with itself.
 */
#include "uDialogAbout.h"

#include "FormSplash.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "uSystemConfigHandler.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TDlgAbout::TDlgAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);

    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    // The aspect ratio is kept within 140 by 70, so a square picture of 200 by 200 becomes 70 by
    // 70.
    ImageLogo->setPixmap(TFormSpalsh::builtInPicture().scaled(140, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    LabelAppName = new QLabel(QStringLiteral("Orvan图文编辑软件"), this);
    LabelAppName->setObjectName(QStringLiteral("LabelAppName"));
    QFont nameFont = LabelAppName->font();
    nameFont.setBold(true);
    nameFont.setPointSize(nameFont.pointSize() + 4);
    LabelAppName->setFont(nameFont);

    LabelAppVersion = new QLabel(this);
    LabelAppVersion->setObjectName(QStringLiteral("LabelAppVersion"));

    MemoAppNote = new QPlainTextEdit(this);
    MemoAppNote->setObjectName(QStringLiteral("MemoAppNote"));
    MemoAppNote->setReadOnly(true);
    MemoAppNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoAppNote->setPlainText(QStringLiteral("本软件用于编辑LED显示屏的节目并发送到控制卡。\n"
                                             "本软件受著作权法保护，未经许可不得复制或分发。"));

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    // The logo spans two rows, so the name and the version stand beside it, one above the other.
    layout->addWidget(ImageLogo, 0, 0, 2, 1);
    layout->addWidget(LabelAppName, 0, 1);
    layout->addWidget(LabelAppVersion, 1, 1);
    layout->addWidget(MemoAppNote, 2, 0, 1, 2);
    layout->addWidget(btnOK, 3, 1, Qt::AlignRight);
    resize(420, 300);

    // The form is translated before the version is set: the caption with the version number is
    // then the last text given to the label, whatever the translation wrote there.
    TLanguageTranslator().TranslateForm(this);
    const QString version = TSystemConfigHandler::Instance().GetFileVersion();
    LabelAppVersion->setText(SectionText("TDlgAbout", "LabelAppVersion.Caption", "版本：%s", {version}));
}
