// What quorvel-cli exports and sends is what the window exports and sends:
// the same project through both, compared byte for byte.
#include "CliTestSupport.h"

#include "SimulatedCard.h"
#include "UsbForm.h"
#include "uDialogSend.h"
#include "uFlashTextRegionInfo.h"

#include <QDir>
#include <QPointer>

using namespace CliTest;
using CommTest::waitUntil;

namespace {

class CliAsTheWindow : public testing::Test
{
protected:
    CliAsTheWindow()
    {
        TestSupport::expectPinnedFontAvailable();
        const quint16 port = card.startUdp();
        folder.makeProject(folder.projectFile(), [port](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
            addRegion<TTextRegionInfo>(program, 0, 64, QStringLiteral("Price"))
                .SetRtfText(redTextRtf(QStringLiteral("AB CD EF")));
            addRegion<TTextRegionInfo>(program, 64, 64).SetRtfText(redTextRtf(QStringLiteral("12 34 56 78")));
            TCommunicationParameter &connection = project.at(0)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Udp);
            connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.NetWorkParameter().SetPort(port);
            connection.SetDelay(1);
        });
        projectBytes = TestSupport::readFile(folder.projectFile());
    }

    // The files the window's USB export writes into the program's bin folder.
    QMap<QString, QByteArray> windowExport() const
    {
        QMap<QString, QByteArray> files;
        folder.readProject(folder.projectFile(), [&](TLedFactoryList &project) {
            const QString binFolder = TSystemConfigHandler::Instance().GetBinFolder();
            EXPECT_TRUE(QDir().mkpath(binFolder));
            TDlgUsbForm window(nullptr, [] { return QList<RemovableDrive>(); });
            window.SetDisplay(project.at(0));
            window.show();
            window.btnExportToLocalClick();
            EXPECT_TRUE(waitUntil([&] { return window.IsIdle(); }));
            files = filesIn(binFolder);
        });
        return files;
    }

    // What the card received from the window's send window.
    QStringList windowSend()
    {
        QStringList requests;
        folder.readProject(folder.projectFile(), [&](TLedFactoryList &project) {
            QPointer<TDlgSend> window = new TDlgSend;
            window->SetDisplay(project.at(0));
            window->show();
            EXPECT_TRUE(waitUntil([&] { return window.isNull(); })) << "the window closes itself after a success";
            delete window.data();
            requests = card.summaries();
        });
        return requests;
    }

    static QMap<QString, QByteArray> filesIn(const QString &folderName)
    {
        QMap<QString, QByteArray> files;
        const QDir folder(folderName);
        for (const QString &name : folder.entryList(QDir::Files))
            files.insert(name, TestSupport::readFile(folder.filePath(name)));
        return files;
    }

    SimulatedCard card;
    ProgramFolder folder;
    QByteArray projectBytes;
};

TEST_F(CliAsTheWindow, ExportsTheWindowsFileSet)
{
    QTemporaryDir target;
    const CallResult result = folder.run({"export", folder.projectFile(), "--display", "Front", "--to", target.path()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QMap<QString, QByteArray> written = filesIn(target.path());
    EXPECT_EQ(written.keys(), QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
    EXPECT_EQ(written, windowExport());
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes) << "an export leaves the project as it was";
}

TEST_F(CliAsTheWindow, SendsWhatTheWindowSends)
{
    const CallResult result = folder.run({"send", folder.projectFile(), "--display", "1"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList fromCli = card.summaries();
    ASSERT_FALSE(fromCli.isEmpty());
    EXPECT_TRUE(fromCli.join(QLatin1Char('|')).contains(QStringLiteral("s_p0.pcf")))
        << fromCli.join(QLatin1Char('|')).toStdString() << result.err.toStdString();
    EXPECT_FALSE(result.err.isEmpty()) << "each step is told on standard error";
    const QByteArray programFromCli = card.file(QStringLiteral("s_p0.pcf"));
    card.clearJournal();
    EXPECT_EQ(windowSend(), fromCli);
    EXPECT_EQ(card.file(QStringLiteral("s_p0.pcf")), programFromCli);
}

TEST_F(CliAsTheWindow, SetTextThenSendCarriesTheNewText)
{
    ASSERT_EQ(folder.run({"send", folder.projectFile(), "--display", "1"}).status, 0);
    const QByteArray before = card.file(QStringLiteral("p0_r0.acf"));
    ASSERT_FALSE(before.isEmpty());
    card.clearJournal();
    const CallResult edit = folder.run(
        {"set-text", folder.projectFile(), "--display", "1", "--program", "1", "--region", "Price", "--text", "GH IJ KL"});
    ASSERT_EQ(edit.status, 0) << edit.err.toStdString();
    ASSERT_EQ(folder.run({"send", folder.projectFile(), "--display", "1"}).status, 0);
    const QByteArray after = card.file(QStringLiteral("p0_r0.acf"));
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), before.size()) << "the same one-page text region, other letters";
}

TEST_F(CliAsTheWindow, AnEmptyRegionIsNamedAndNothingSent)
{
    folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
        TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
        addRegion<TTextRegionInfo>(program, 0, 64).SetRtfText(redTextRtf(QStringLiteral("AB")));
        addRegion<TFlashTextRegionInfo>(program, 64, 64, QStringLiteral("Banner"));
    });
    QTemporaryDir target;
    const CallResult result = folder.run({"export", folder.projectFile(), "--display", "1", "--to", target.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Banner"))) << result.err.toStdString();
    EXPECT_TRUE(QDir(target.path()).isEmpty());
}

TEST_F(CliAsTheWindow, AnUnreachableCardFailsWithTheReason)
{
    card.setSilent(true);
    const CommTest::ScopedTimeUnit shortWaits(CommTest::SilentCardSecondMs);
    const CallResult result = folder.run({"send", folder.projectFile(), "--display", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("127.0.0.1"))) << result.err.toStdString();
    for (const int attempt : {2, 3}) {
        EXPECT_TRUE(result.err.contains(QStringLiteral("try %1 of 3").arg(attempt))
                    || result.err.contains(QStringLiteral("第%1次尝试（共3次）").arg(attempt)))
            << "each retry is told: " << result.err.toStdString();
    }
}

TEST_F(CliAsTheWindow, AFolderThatIsNotThereIsBadInput)
{
    const CallResult result =
        folder.run({"export", folder.projectFile(), "--display", "1", "--to", "/nonexistent/stick"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("/nonexistent/stick"))) << result.err.toStdString();
}

// A journal on the target that no export wrote stops the export before
// anything is touched, in the chosen language.
TEST_F(CliAsTheWindow, AnUnknownJournalIsLeftAndTheExportRefusedInEachLanguage)
{
    const struct
    {
        int languageIndex;
        QString told;
    } languages[] = {
        {1, QStringLiteral("U盘上的导出记录“%1”不是本程序写的：它已原样保留")},
        {2, QStringLiteral("The USB disk holds an export journal “%1” that this program did not write: it was left as it is")},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.languageIndex);
        TestSupport::writeFile(QDir(folder.path()).filePath(QStringLiteral("Languages/Languages.ini")),
                               "[Defines]\r\n简体中文=zh-CN.xml\r\nEnglish=en.xml\r\n[Selected]\r\nIndex="
                                   + QByteArray::number(language.languageIndex) + "\r\n");
        QTemporaryDir media;
        const QDir stick(QDir(media.path()).filePath(QStringLiteral("stick")));
        ASSERT_TRUE(stick.mkpath(QStringLiteral(".")));
        const QString victim = QDir(media.path()).filePath(QStringLiteral("victim.txt"));
        TestSupport::writeFile(victim, "beside the stick");
        const QByteArray journal = "QVSET 1\nstate committing\nremove ..%2Fvictim.txt\n";
        TestSupport::writeFile(stick.filePath(QStringLiteral("~QVSET.JNL")), journal);

        const CallResult result =
            folder.run({"export", folder.projectFile(), "--display", "Front", "--to", stick.path()});

        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(language.told.arg(stick.filePath(QStringLiteral("~QVSET.JNL")))))
            << result.err.toStdString();
        EXPECT_EQ(TestSupport::readFile(victim), "beside the stick");
        EXPECT_EQ(filesIn(stick.path()), (QMap<QString, QByteArray>{{QStringLiteral("~QVSET.JNL"), journal}}));
    }
}

} // namespace
