/*
 * Opens the sign set-up dialogs with a shipped language file loaded and inspects the texts their
 * controls hold. One fixture loads English and looks for Chinese characters left over; the
 * parameterized one runs in English and in Chinese and measures whether the texts fit their
 * controls. Both hold the language as a fixture member, so it is in force before a test body
 * builds its first dialog. Each test asserts that the language loaded, because otherwise it would
 * be judging other texts than the shipped ones.
 */
#include "SignSetupTestSupport.h"

#include "DlgNetworkSetting.h"
#include "DlgScanSet.h"
#include "DlgSearchCard.h"
#include "ShippedLanguage.h"
#include "WidgetTextFit.h"
#include "EasySpinEdit.h"
#include "dlgMonitorSetting.h"
#include "uMonitorInfo.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace SignSetupTest;

namespace {

// Tests for the range U+4E00 to U+9FFF, the main block of Chinese ideographs. Full-width
// punctuation lies outside it: "版本：" counts because of its first two characters, while a lone "："
// (U+FF1A) does not. Empty text gives false.
bool holdsChinese(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Every text the window shows that is still Chinese, as "control: text".
QStringList chineseTexts(const QWidget &window)
{
    QStringList found;
    // Prefixing the object name lets a failed comparison with the empty list print which control
    // still needs a translation.
    auto check = [&found](const QObject *control, const QString &text) {
        if (holdsChinese(text))
            found << control->objectName() + QStringLiteral(": ") + text;
    };
    check(&window, window.windowTitle());
    // The search is recursive and also returns hidden children, so pages and groups not on view
    // are covered. It leaves out the window itself, which is why the title is checked separately
    // above.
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
            // Goes through every entry, not just the current one, since the others appear once the
            // list is opened.
            for (int i = 0; i < combo->count(); ++i)
                check(combo, combo->itemText(i));
        }
    }
    return found;
}

class SignSetupLanguageTest : public Fixture
{
protected:
    // 1033 is the Windows language identifier of US English. As a member of the derived class it
    // is built after the fixture's program folder and destroyed before it.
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
    // The click changes this caption at run time, so the scan above could not have seen the new
    // text.
    signDialog.btnAdvanced->click();
    EXPECT_EQ(signDialog.LabelAdvanced->text(), QStringLiteral("Hide the advanced parameters"));
    EXPECT_FALSE(holdsChinese(signDialog.LabelAdvanced->text()));

    TDlgScanSet scanSetDialog(nullptr, 0);
    EXPECT_EQ(chineseTexts(scanSetDialog), QStringList());
    // The fixture stored the default set before English was loaded, so its name has to come out in
    // English although the set was saved earlier.
    EXPECT_EQ(scanSetDialog.edtScanSetName->text(), QStringLiteral("Standard scan set"));

    TDlgNetworkSetting networkDialog;
    networkDialog.Set(sign);
    EXPECT_EQ(chineseTexts(networkDialog), QStringList());

    TDlgSearchCard searchDialog;
    EXPECT_EQ(chineseTexts(searchDialog), QStringList());
}

// The sizes a card model takes, and a machine without serial ports, are said
// in English too.
TEST_F(SignSetupLanguageTest, SizesAndMissingSerialPortsAreSaidInEnglish)
{
    ASSERT_TRUE(english.loaded());
    TMonitorInfo sign;
    sign.ControlCardInfo().SetModel(QStringLiteral("M8"));
    // 512 × 128 is 65,536 pixels, within the limits the fixture's table gives the M8, so the sign
    // starts out valid and only the width typed later is wrong.
    sign.Width = 512;
    sign.Height = 128;
    sign.SetScanSetIndex(0);
    TdlgMonitorSetting signDialog(nullptr, true);
    signDialog.Set(sign);
    signDialog.show();
    // The upper limits come from the M8 entries in the fixture's card table. The pixel limit is a
    // bound of its own: 2048 × 256 would be 524,288 pixels, twice what is allowed.
    const QString range = QStringLiteral("Width 8 to 2048, height 8 to 256, in steps of 8, at most 262144 pixels.");
    EXPECT_EQ(signDialog.LabelSizeRange->text(), range);
    // 4 lies below the smallest width of 8, so OK has to answer with the error.
    typeInto(signDialog.edtMonitorWidth, QStringLiteral("4"));
    signDialog.btnOK->click();
    // Comparing the whole list also proves that exactly one message was told, and that it repeats
    // the range shown in the label.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Invalid screen size!\n") + range});

    // The empty port list must be in place before the dialog is built, so that the dialog finds no
    // port whenever it reads the list.
    const ScopedSerialPorts none({});
    TDlgNetworkSetting networkDialog;
    networkDialog.Set(sign);
    EXPECT_EQ(networkDialog.cmbSerialPortComs->placeholderText(), QStringLiteral("No serial port"));
}

using WidgetTextFit::ExpectTextsFit;
using WidgetTextFit::Language;

// The four windows in each shipped language, in the states that show their
// longest texts: no text is cut off by its control.
class SignSetupTextsFit : public Fixture, public testing::WithParamInterface<Language>
{
protected:
    // The language is loaded here but asserted in each test, because the ASSERT macros return from
    // their function and cannot be used in a constructor.
    SignSetupTextsFit() : language(GetParam().systemLanguageId)
    {
        sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
        sign.SetScanSetIndex(0);
    }

    // Looks a text up in the loaded language, for labels that a test fills by hand. The default is
    // decoded as UTF-8 because callers pass Chinese literals; section and key are plain Latin-1.
    QString text(const char *section, const char *key, const char *defaultText) const
    {
        return language.handler().GetClassText(QString::fromLatin1(section), QString::fromLatin1(key),
                                               QString::fromUtf8(defaultText));
    }

    TestSupport::ScopedShippedLanguage language;
    TMonitorInfo sign;
};

TEST_P(SignSetupTextsFit, SignParameters)
{
    ASSERT_TRUE(language.loaded());
    TdlgMonitorSetting dialog(nullptr, true);
    dialog.Set(sign);
    // Shown before measuring, so that the layout has given the controls their real sizes.
    dialog.show();
    ExpectTextsFit(dialog, "advanced parameters hidden");
    dialog.btnAdvanced->click();
    ExpectTextsFit(dialog, "advanced parameters shown");
}

TEST_P(SignSetupTextsFit, ScanSet)
{
    ASSERT_TRUE(language.loaded());
    // Index -1 opens the dialog for a new set, unlike the 0 above, which opens the stored one.
    TDlgScanSet dialog(nullptr, -1);
    dialog.show();
    ExpectTextsFit(dialog, "a new set");
}

TEST_P(SignSetupTextsFit, NetworkSetUp)
{
    ASSERT_TRUE(language.loaded());
    TDlgNetworkSetting dialog;
    dialog.Set(sign);
    dialog.show();
    ExpectTextsFit(dialog, "choosing the connection");
    // Each pass picks one kind of connection, moves on with the button as a user would, and
    // measures the page reached.
    for (QRadioButton *kind : {dialog.optSerialPort, dialog.optNet, dialog.optGprs}) {
        kind->click();
        dialog.btnChooseTypeNextStep->click();
        // The Latin-1 copy is a temporary that lives until the call ends, so the pointer may be
        // passed on but not kept.
        ExpectTextsFit(dialog, kind->objectName().toLatin1().constData());
        // Back to the first page, so that the next pass presses the button from the same starting
        // point.
        dialog.NotebookNetworks->setCurrentIndex(TDlgNetworkSetting::ChooseTypePage);
    }
    // The result page is opened directly and filled by hand, so the longest failure texts can be
    // measured without running a communication test.
    dialog.NotebookNetworks->setCurrentIndex(TDlgNetworkSetting::TestResultPage);
    dialog.LabelTestResult->setText(
        text("TDlgNetworkSetting", "Messages.LabelTestResult.Fail.Caption", "通讯测试失败！"));
    dialog.LabelTestResult_Type->setText(language.handler().GetProtocolName(int(TProtocolType::DirectUdp)));
    dialog.LabelTestResult_Port->setText(QStringLiteral("ttyUSB0"));
    dialog.LabelTestResult_Card->setText(text("TDlgNetworkSetting", "Messages.UnknownCard", "未知"));
    dialog.LabelTestResultReason->setText(QStringLiteral("Cannot open serial port ttyUSB0: Permission denied"));
    dialog.LabelTestResultReason->show();
    ExpectTextsFit(dialog, "a failed test");
}

TEST_P(SignSetupTextsFit, CardSearch)
{
    ASSERT_TRUE(language.loaded());
    const ScopedSerialPorts none({});
    TDlgSearchCard dialog;
    // The sign is passed by address; being a fixture member, it outlives the dialog.
    dialog.Set(&sign);
    dialog.show();
    ExpectTextsFit(dialog, "searching");
    // No card is really found: the fields are filled with sample values, then the success page is
    // brought forward for measuring.
    dialog.txtType->setText(language.handler().GetProtocolName(int(TProtocolType::SerialPort)));
    dialog.txtPort->setText(QStringLiteral("ttyUSB0"));
    dialog.txtCardType->setText(QStringLiteral("M16"));
    dialog.NotebookSearchCard->setCurrentWidget(dialog.successPage);
    ExpectTextsFit(dialog, "found");
    dialog.LabelPortErrors->setText(QStringLiteral("Cannot open serial port ttyS0: Permission denied"));
    dialog.LabelPortErrors->show();
    dialog.NotebookSearchCard->setCurrentWidget(dialog.failPage);
    ExpectTextsFit(dialog, "not found");
}

// The generator turns the language's name into the test's suffix. GoogleTest requires these
// suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, SignSetupTextsFit,
                         testing::Values(WidgetTextFit::English, WidgetTextFit::Chinese),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
