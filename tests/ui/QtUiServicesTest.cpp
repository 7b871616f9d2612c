#include "ModalDialogWatch.h"
#include "QtUiServices.h"

#include <QFileDialog>
#include <gtest/gtest.h>

namespace {

struct FilterCase
{
    const char *name;
    const char *languageFile;
    const char *qt;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileFilters : public testing::TestWithParam<FilterCase>
{
};

} // namespace

TEST_P(FileFilters, BecomeQtsForm)
{
    const FilterCase &c = GetParam();
    EXPECT_EQ(QtUiServices::QtFileFilter(QString::fromUtf8(c.languageFile)).toStdString(), c.qt);
}

// The filters as the language files and the settings store give them.
INSTANTIATE_TEST_SUITE_P(
    Table, FileFilters,
    testing::Values(
        FilterCase{"ProjectChinese", "Quorvel工程文件(*.qvp)|*.qvp", "Quorvel工程文件 (*.qvp)"},
        FilterCase{"ProjectEnglish", "Quorvel project files(*.qvp)|*.qvp", "Quorvel project files (*.qvp)"},
        FilterCase{"SeveralPatterns", "图片文件(*.BMP;*.JPG;*.GIF;*.PNG)|*.BMP;*.JPG;*.GIF;*.PNG",
                   "图片文件 (*.BMP *.JPG *.GIF *.PNG)"},
        FilterCase{"SeveralFilters", "Word documents (*.doc;*.docx)|*.doc;*.docx|RTF files (*.rtf)|*.rtf",
                   "Word documents (*.doc *.docx);;RTF files (*.rtf)"},
        FilterCase{"ThePatternPartDecides", "Pictures (*.*)|*.bmp", "Pictures (*.bmp)"},
        FilterCase{"TextWithoutPatterns", "Projects|*.qvp", "Projects (*.qvp)"},
        FilterCase{"PatternsOnlyInTheText", "Excel文档(*.xls;*.xlsx)", "Excel文档 (*.xls *.xlsx)"},
        FilterCase{"NoText", "|*.txt", "(*.txt)"}, FilterCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QtFileDialogs, ShowTheConvertedFilter)
{
    // The real dialog, looked at while it is open, then cancelled.
    QStringList shown;
    QObject waiting;
    whenModalShown<QFileDialog>(&waiting, [&shown](QFileDialog &dialog) {
        shown = dialog.nameFilters();
        dialog.reject();
    });
    QtUiServices services;
    const QString chosen = services.getOpenFileName(nullptr, QStringLiteral("Open"), QString(),
                                                    QStringLiteral("Quorvel project files(*.qvp)|*.qvp"));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Quorvel project files (*.qvp)")});
}
