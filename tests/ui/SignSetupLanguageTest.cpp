#include "SignSetupTestSupport.h"

#include "DlgNetworkSetting.h"
#include "DlgScanSet.h"
#include "DlgSearchCard.h"
#include "ShippedLanguage.h"
#include "dlgMonitorSetting.h"
#include "uMonitorInfo.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace SignSetupTest;

namespace {

bool holdsChinese(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Every text the window shows that is still Chinese, as "control: text".
QStringList chineseTexts(const QWidget &window)
{
    QStringList found;
    auto check = [&found](const QObject *control, const QString &text) {
        if (holdsChinese(text))
            found << control->objectName() + QStringLiteral(": ") + text;
    };
    check(&window, window.windowTitle());
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        check(widget, widget->toolTip());
        if (auto *label = qobject_cast<const QLabel *>(widget))
            check(label, label->text());
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            check(button, button->text());
        if (auto *group = qobject_cast<const QGroupBox *>(widget))
            check(group, group->title());
        if (auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
            check(memo, memo->toPlainText());
        if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                check(combo, combo->itemText(i));
        }
    }
    return found;
}

class SignSetupLanguageTest : public Fixture
{
protected:
    TestSupport::ScopedShippedLanguage english{1033};
};

// The English file that ships names every text of the four windows.
TEST_F(SignSetupLanguageTest, TheWindowsHaveNoChineseLeftInEnglish)
{
    ASSERT_TRUE(english.loaded());
    TMonitorInfo sign;
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    sign.SetScanSetIndex(0);

    TdlgMonitorSetting signDialog(nullptr, true);
    signDialog.Set(sign);
    EXPECT_EQ(chineseTexts(signDialog), QStringList());
    signDialog.btnAdvanced->click();
    EXPECT_EQ(signDialog.LabelAdvanced->text(), QStringLiteral("Hide the advanced parameters"));
    EXPECT_FALSE(holdsChinese(signDialog.LabelAdvanced->text()));

    TDlgScanSet scanSetDialog(nullptr, 0);
    EXPECT_EQ(chineseTexts(scanSetDialog), QStringList());
    EXPECT_EQ(scanSetDialog.edtScanSetName->text(), QStringLiteral("Standard scan set"));

    TDlgNetworkSetting networkDialog;
    networkDialog.Set(sign);
    EXPECT_EQ(chineseTexts(networkDialog), QStringList());

    TDlgSearchCard searchDialog;
    EXPECT_EQ(chineseTexts(searchDialog), QStringList());
}

} // namespace
