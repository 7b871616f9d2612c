// A GPRS display reached from the command line: the client library beside
// the program is loaded as the editor loads it, and the send goes through a
// data centre on 127.0.0.1 to the card behind the terminal.
#include "CliTestSupport.h"

#include "FakeDataCentre.h"
#include "SimulatedCard.h"
#include "GprsClientAbi.h"

#include <QFile>

using namespace CliTest;

namespace {

// Destruction runs against the order of declaration: the folder goes first, then the data centre,
// and the card last, since the centre has been handed the card in attach().
class CliGprs : public testing::Test
{
protected:
    CliGprs()
    {
        const QString library = QString::fromLatin1(GprsClient::LibraryFileName);
        // Copied before any test runs the command line, because the library is looked for beside
        // the program and a new folder does not hold it.
        EXPECT_TRUE(QFile::copy(QDir(TestSupport::appDir()).filePath(library), QDir(folder.path()).filePath(library)))
            << "the program folder holds the client library, as an install does";
        centre.attach("A1", card);
        // The port is known only once the centre has started, so the project, which stores it, is
        // made last.
        const quint16 port = centre.start();
        folder.makeProject(folder.projectFile(), [port](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Far"));
            addRegion<TTextRegionInfo>(program, 0, 128).SetRtfText(redTextRtf(QStringLiteral("AB")));
            TCommunicationParameter &connection = project.at(0)->MonitorInfo().CommunicationParameter();
            connection.SetCommunicationType(TProtocolType::Gprs);
            connection.GprsParameter().SetIp(QStringLiteral("127.0.0.1"));
            connection.GprsParameter().SetPort(port);
            // The same id as in attach() and framesTo(): it ties the display to this card.
            connection.GprsParameter().SetModemId(QStringLiteral("A1"));
        });
    }

    SimulatedCard card;
    FakeDataCentre centre;
    ProgramFolder folder;
};

TEST_F(CliGprs, SendsThroughTheDataCentre)
{
    const CallResult result = folder.run({"send", folder.projectFile(), "--display", "Far"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // Two ends are checked: frames passed through the centre, so no other way was taken, and the
    // card holds the program file they carried.
    EXPECT_FALSE(centre.framesTo("A1").isEmpty());
    EXPECT_FALSE(card.file(QStringLiteral("s_p0.pcf")).isEmpty()) << card.summaries().join('|').toStdString();
}

TEST_F(CliGprs, QueriesTheCardThroughTheDataCentre)
{
    const CallResult result = folder.run({"card", folder.projectFile(), "--display", "Far", "query"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(card.summaries().join('|').contains(QStringLiteral("54 P,V,D"))) << card.summaries().join('|').toStdString();
}

} // namespace
