/*
 * Checks, in English and in Chinese, that the sheet dialog's texts fit. The fixture loads the
 * language before the test body builds the dialog, and each entry of the sheet list is selected in
 * turn before the texts are measured.
 */
#include "ShippedLanguage.h"
#include "WidgetTextFit.h"
#include "uDialogImportExcel.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The sheet dialog in the language of a shipped file.
class SheetDialogTextsFit : public testing::TestWithParam<WidgetTextFit::Language>
{
protected:
    SheetDialogTextsFit() : m_language(GetParam().systemLanguageId) {}
    void SetUp() override { ASSERT_TRUE(m_language.loaded()); }

    // The test's dialog is a local of the test body, so this member is made before it and outlives
    // it.
    TestSupport::ScopedShippedLanguage m_language;
};

} // namespace

TEST_P(SheetDialogTextsFit, WithEveryNote)
{
    TDlgImportExcel dialog;
    dialog.AddSheet({QStringLiteral("Prices"), 3, 2, 3, false});
    dialog.AddSheet({QStringLiteral("Long"), 5000, 2, 1000, false});
    dialog.AddSheet({QStringLiteral("Wide"), 3, 65, 0, false});
    dialog.AddSheet({QStringLiteral("Empty"), 1, 1, 0, true});
    dialog.show();
    for (int i = 0; i < dialog.cmbSheetNames->count(); ++i) {
        dialog.cmbSheetNames->setCurrentIndex(i);
        WidgetTextFit::ExpectTextsFit(dialog, qPrintable(dialog.cmbSheetNames->currentText()));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetDialogTextsFit, testing::Values(WidgetTextFit::English, WidgetTextFit::Chinese),
                         [](const auto &info) { return std::string(info.param.name); });
