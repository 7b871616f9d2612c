// A last project large enough to show its progress: it is read after the
// window is drawn, its progress comes and goes, and a failure is said only
// once the progress is gone.
#include "BenchSupport.h"
#include "MainFormTestSupport.h"
#include "TestSupport.h"
#include "main.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uRegionKinds.h"
#include "uSystemConfigHandler.h"
#include "uTextRegionInfo.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

constexpr int LargePrograms = 28;
constexpr int RegionsPerProgram = 8;
constexpr int CharactersPerText = 2400;

std::unique_ptr<TTextRegionInfo> textRegion(const QString &rtf)
{
    TRegionBaseInfo place;
    place.SetWidth(Bench::SignWidth / RegionsPerProgram);
    place.SetHeight(Bench::SignHeight);
    auto region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, Bench::SignWidth, Bench::SignHeight);
    region->SetRtfText(rtf);
    return region;
}

std::unique_ptr<TProgramInfo> program()
{
    return std::make_unique<TProgramInfo>(nullptr, Bench::SignWidth, Bench::SignHeight);
}

// A project of long texts over the size that shows progress, made and shown
// without laying out many of them: the first program, which the window draws
// at once, holds a short text; every other one holds eight copies, side by
// side, of one long text region, copied through its record.
QByteArray makeLargeProject()
{
    RegisterRegionKinds();
    auto display = std::make_unique<TLedFactory>();
    display->MonitorInfo().Width = Bench::SignWidth;
    display->MonitorInfo().Height = Bench::SignHeight;
    display->Programs().add(program())->Regions().add(textRegion(Bench::colouredChineseRtf(8)));
    const std::unique_ptr<TTextRegionInfo> longText = textRegion(Bench::colouredChineseRtf(CharactersPerText));
    std::unique_ptr<TProgramInfo> longTexts = program();
    for (int r = 0; r < RegionsPerProgram; ++r)
        longTexts->Regions().add(longText->Clone())->BaseInfo().SetX(r * Bench::SignWidth / RegionsPerProgram);
    for (int p = 1; p < LargePrograms; ++p)
        display->Programs().add(longTexts->Clone());
    TLedFactoryList project;
    project.add(std::move(display));
    return TProjectHandler::ProjectBytes(project);
}

// The file's bytes; made once, as the window's own tests run one after another.
const QByteArray &largeProject()
{
    static const QByteArray bytes = makeLargeProject();
    return bytes;
}

QProgressDialog *visibleProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// What the window showed each time it processed its events.
class WindowWatch : public QObject
{
public:
    explicit WindowWatch(TMainForm &form) : m_form(form)
    {
        m_form.installEventFilter(this);
        QObject::connect(&m_sampler, &QTimer::timeout, [this] { sample(); });
        m_sampler.start(0);
    }

    // The progress values shown, in order.
    QList<int> progress;
    // Whether the window was first drawn before the reading began (the
    // reading makes its progress dialog first).
    std::optional<bool> drawnBeforeReading;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !drawnBeforeReading)
            drawnBeforeReading = m_form.findChildren<QProgressDialog *>().isEmpty() && m_form.Project().isEmpty();
        return false;
    }

private:
    void sample()
    {
        if (const QProgressDialog *dialog = visibleProgress())
            progress.append(dialog->value());
    }

    TMainForm &m_form;
    QTimer m_sampler;
};

int programCount(const TMainForm &form)
{
    return form.Project().isEmpty() ? 0 : form.Project().at(0)->Programs().count();
}

} // namespace

class LargeLastProjectTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        {
            // The regions are made with the window's settings and card models.
            auto maker = makeForm(false);
            largeProject();
        }
        ASSERT_GE(largeProject().size(), TMainForm::LoadProgressFrom);
    }

    // The bytes as the last project, the file's path.
    QString setLastProject(const QByteArray &content)
    {
        writeFile(QStringLiteral("Project/large.qvp"), content);
        const QString path = QDir(projectFolder()).filePath(QStringLiteral("large.qvp"));
        TSystemConfigHandler settings(appFolder());
        EXPECT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(path);
        return path;
    }
};

TEST_F(LargeLastProjectTest, IsReadAfterTheWindowIsDrawnWithProgressThatAdvancesAndCloses)
{
    setLastProject(largeProject());
    auto form = makeForm(false);
    WindowWatch watch(*form);

    form->show();
    ASSERT_TRUE(TestSupport::waitUntil("every program of the large project", [&] { return programCount(*form) == LargePrograms; }));

    EXPECT_TRUE(m_ui->messages.isEmpty());
    ASSERT_GE(watch.progress.size(), 2) << "the window processes its events while the file is read";
    EXPECT_EQ(watch.drawnBeforeReading, true);
    EXPECT_TRUE(std::is_sorted(watch.progress.begin(), watch.progress.end()));
    EXPECT_LT(watch.progress.first(), watch.progress.last());
    EXPECT_EQ(visibleProgress(), nullptr);
    EXPECT_TRUE(TreeMatchesProject(*form));
    EXPECT_FALSE(form->Modified());
}

struct DamageCase
{
    const char *name;
    // The damaged bytes of a sound project.
    QByteArray (*damage)(QByteArray content);
};

void PrintTo(const DamageCase &damage, std::ostream *out)
{
    *out << damage.name;
}

class LargeDamagedLastProjectTest : public LargeLastProjectTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(LargeDamagedLastProjectTest, IsReportedAfterItsProgressClosedAndTheDefaultDisplayShown)
{
    const QByteArray damaged = GetParam().damage(largeProject());
    ASSERT_GE(damaged.size(), TMainForm::LoadProgressFrom);
    const QString path = setLastProject(damaged);
    std::unique_ptr<TMainForm> form;
    QList<bool> progressWithMessage;
    m_ui->whileMessageShown = [&] {
        QApplication::processEvents();
        progressWithMessage.append(visibleProgress() != nullptr);
    };

    form = makeForm();

    EXPECT_EQ(m_ui->messageTexts(), QStringList{QStringLiteral("工程文件已损坏！")});
    EXPECT_EQ(progressWithMessage, QList<bool>{false});
    EXPECT_EQ(visibleProgress(), nullptr);
    ASSERT_EQ(form->Project().count(), 1);
    EXPECT_EQ(form->Project().at(0)->MonitorInfo().Name(), QStringLiteral("显示屏1")) << "the default display";
    EXPECT_EQ(readFile(path), damaged) << "never written over unasked";
    EXPECT_FALSE(form->Modified());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, LargeDamagedLastProjectTest,
    ::testing::Values(
        // Found by the check bytes, before any record is read.
        DamageCase{"FlippedByte",
                   [](QByteArray content) {
                       content[content.size() / 2] = char(content.at(content.size() / 2) ^ 0x55);
                       return content;
                   }},
        // Sound check bytes over a file cut short: found in its last records.
        DamageCase{"CutShort",
                   [](QByteArray content) {
                       content.truncate(content.size() * 15 / 16);
                       TProjectHandler::SetCheckBytes(content);
                       return content;
                   }}),
    [](const auto &info) { return std::string(info.param.name); });
