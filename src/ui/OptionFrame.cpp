#include "OptionFrame.h"

#include <QComboBox>

void ShowItem(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

TOptionFrame::TOptionFrame(QWidget *parent) : TFrame(parent)
{
}

TEasyColorComboBox *TOptionFrame::makeColorList(const char *name, QWidget *parent)
{
    auto *list = new TEasyColorComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->Reset();
    m_colorLists.append(list);
    return list;
}

void TOptionFrame::SetColorMode(std::uint8_t mode)
{
    if (mode == m_colorMode)
        return;
    m_colorMode = mode;
    for (TEasyColorComboBox *list : m_colorLists)
        list->SetColorType(mode);
    colorsChanged();
}

void TOptionFrame::SetColorGrayed(TEasyColorGrayed grey)
{
    if (grey == m_colorGrayed)
        return;
    m_colorGrayed = grey;
    for (TEasyColorComboBox *list : m_colorLists)
        list->SetGrayed(grey);
    colorsChanged();
}

// The lists lost the colours added for the model and show their first item.
void TOptionFrame::colorsChanged()
{
    loading([this] { showBound(); });
}
