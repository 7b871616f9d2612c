/*
 * Shows and edits the text, font and colour of one bound flash-text region. Binding stores the
 * region and copies its values into the controls inside loading(). User edits travel back through
 * editable(), which yields the region only while change handling is on. The handlers ask for the
 * region at each edit, so binding another one needs no new connections.
 */
#include "uFrameOptionFlashText.h"

#include "FontControls.h"
#include "LanguageHandler.h"
#include "SlotEdge.h"
#include "uFlashTextRegionInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

TFrameOptionFlashText::TFrameOptionFlashText(QWidget *parent) : TOptionFrame(parent)
{
    GroupBoxFlashText = Named(new QGroupBox(QStringLiteral("炫动字编辑"), this), "GroupBoxFlashText");
    QGroupBox *group = GroupBoxFlashText;
    Font = new TFontControls(group);
    cmbFontColor = makeColorList("cmbFontColor", group);
    edtFlashText = Named(new QLineEdit(group), "edtFlashText");
    edtFlashText->setMaxLength(MaxTextLength);

    auto *fonts = new QHBoxLayout;
    fonts->addLayout(Font->makeStyleLayout());
    fonts->addWidget(Font->cmbFontName, 1);
    fonts->addWidget(Font->cmbFontSize);
    fonts->addWidget(cmbFontColor);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 20, 6, 6);
    grid->addLayout(fonts, 0, 0);
    grid->addWidget(edtFlashText, 1, 0);
    grid->setRowStretch(2, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);

    // The default font is shown before connectEdits(), so no handler is attached yet.
    const TLanguageHandler &language = TLanguageHandler::Instance();
    Font->ShowName(language.GetDefaultFontName());
    Font->ShowSize(QString::number(language.GetDefaultFontSize()));
    connectEdits();
}

TFlashTextRegionInfo *TFrameOptionFlashText::editable() const
{
    return ChangeHandlingOn() ? m_region : nullptr;
}

void TFrameOptionFlashText::connectEdits()
{
    Font->ConnectTo<TFlashTextRegionInfo>(cmbFontColor, [this] { return editable(); });
    // textEdited is sent for typing but not for setText(), so showing a region doesn't write its
    // text back.
    connect(edtFlashText, &QLineEdit::textEdited, this, SlotEdge::Guarded(this, [this](const QString &text) {
        if (TFlashTextRegionInfo *r = editable())
            r->SetText(text);
    }));
}

void TFrameOptionFlashText::SetRegion(TFlashTextRegionInfo *region)
{
    m_region = region;
    showBound();
}

void TFrameOptionFlashText::showBound()
{
    if (!m_region)
        return;
    const TFlashTextRegionInfo &r = *m_region;
    loading([&] {
        edtFlashText->setText(r.Text());
        Font->ShowFont(r.Font());
        // The colour belongs to the region's font but has a list of its own, so it is shown
        // separately.
        cmbFontColor->SetSelectedColor(r.Font().Color);
    });
}
