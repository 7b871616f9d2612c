// quorvel-cli send of a program of about 1 MB to a card on loopback UDP,
// beside the floor of the same traffic: the very frames the command line
// sent, as datagrams from one socket, each followed by the wait for its
// reply. The target: the program's transfer (from the first packet of the
// program to the card's reply to "save content") takes at most 1.5 times the
// floor of those frames ("ratio_transfer", the median over the repetitions of
// each repetition's ratio), as the window's send does (see comm_bench). The
// whole call, with reading the project and making the card files, is
// reported beside it ("call_ms").
//
// A fleet: eight displays, each on a card of its own that takes 20 ms over
// every frame, sent by one call, against one of them alone. The target: at
// most 1.5 times the time of one ("ratio_fleet").
#include "BenchSupport.h"
#include "CliCommands.h"
#include "LoopbackCard.h"
#include "uCardModelInfo.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uProjectHandler.h"
#include "uRegionKinds.h"
#include "uSystemConfigHandler.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Regions = 4;
constexpr int RegionWidth = 128;
constexpr int RegionHeight = 128;
// A scrolling text of this many characters makes about 256 KB of card data
// in a 128 × 128 region: four of them about 1 MB.
constexpr int CharactersPerRegion = 500;
constexpr int ProgramCode = 4;
constexpr int SaveContentCode = 21;

// What each display of a bench project shows.
struct Content
{
    int regions = Regions;
    int charactersPerRegion = CharactersPerRegion;
};

// A program folder like the one the build ships, with a project of one
// display for each port on 127.0.0.1, each showing `content`: by default
// four long scrolling texts.
class BenchFolder
{
public:
    explicit BenchFolder(const std::vector<quint16> &ports, Content content = {})
    {
        const QDir root(m_folder.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("Project"));
        QFile::copy(QStringLiteral(QV_APP_DIR_BUILT "/config/CardModels.dll"),
                    root.filePath(QStringLiteral("config/CardModels.dll")));
        makeProject(ports, content);
    }
    QString path() const { return m_folder.path(); }
    QString project() const { return m_folder.filePath(QStringLiteral("Project/Bench.qvp")); }

private:
    void makeProject(const std::vector<quint16> &ports, Content content)
    {
        TSystemConfigHandler store(m_folder.path());
        store.LoadSettings();
        store.SaveScanSetInfo(TScanSetInfo::defaultSet(), -1, TSystemConfigHandler::ssmAdd);
        TSystemConfigHandler::SetInstance(&store);
        TCardModelInfoHandler models(store.GetConfigFolder());
        TCardModelInfoHandler::SetInstance(&models);
        RegisterRegionKinds();
        TLedFactoryList project;
        for (std::size_t i = 0; i < ports.size(); ++i)
            project.add(makeDisplay(QStringLiteral("Screen%1").arg(i + 1), ports[i], content, models));
        GetProjectHandler().SaveToFile(project, this->project());
        TCardModelInfoHandler::SetInstance(nullptr);
        TSystemConfigHandler::SetInstance(nullptr);
    }

    static std::unique_ptr<TLedFactory> makeDisplay(const QString &name, quint16 port, Content content,
                                                    const TCardModelInfoHandler &models)
    {
        auto display = std::make_unique<TLedFactory>();
        TMonitorInfo &sign = display->MonitorInfo();
        sign.SetName(name);
        sign.Width = content.regions * RegionWidth;
        sign.Height = RegionHeight;
        sign.SetScanSetIndex(0);
        sign.ControlCardInfo().SetModel(models.ModelNames().value(0));
        TCommunicationParameter &connection = sign.CommunicationParameter();
        connection.SetCommunicationType(TProtocolType::Udp);
        connection.SetFrameLength(1024);
        connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
        connection.NetWorkParameter().SetPort(port);
        TProgramInfo *program = display->Programs().add(std::make_unique<TProgramInfo>(nullptr, sign.Width, sign.Height));
        const QString rtf = Bench::colouredChineseRtf(content.charactersPerRegion);
        for (int r = 0; r < content.regions; ++r) {
            TRegionBaseInfo place;
            place.SetX(r * RegionWidth);
            place.SetY(0);
            place.SetWidth(RegionWidth);
            place.SetHeight(RegionHeight);
            auto region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, sign.Width, sign.Height);
            region->SetRtfText(rtf);
            program->Regions().add(std::move(region));
        }
        return display;
    }

    QTemporaryDir m_folder;
};

// The frames of the program's transfer: from its first packet to "save content".
QList<Bench::LoopbackCard::Received> transferOf(const QList<Bench::LoopbackCard::Received> &received)
{
    QList<Bench::LoopbackCard::Received> transfer;
    for (const auto &frame : received) {
        if (transfer.isEmpty() && frame.code() != ProgramCode)
            continue;
        transfer.append(frame);
        if (frame.code() == SaveContentCode)
            break;
    }
    if (transfer.isEmpty() || transfer.last().code() != SaveContentCode)
        throw std::runtime_error("the program was not sent");
    return transfer;
}

void BM_CliSendVersusBareRoundTrips(benchmark::State &state)
{
    Bench::LoopbackCard card;
    const BenchFolder folder({card.port()});
    std::vector<double> transferRatios, callSeconds, transferBytes;
    for (auto _ : state) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        card.startRecording();
        const double call = Bench::timed([&] {
            if (RunCli({QStringLiteral("send"), folder.project(), QStringLiteral("--display"), QStringLiteral("1")},
                       folder.path(), outStream, errStream)
                != 0)
                throw std::runtime_error(err.toStdString());
        });
        const QList<Bench::LoopbackCard::Received> transfer = transferOf(card.stopRecording());
        // The transfer ends when the reply to "save content" leaves; its
        // arrival stands for that, as the floor's last round trip counts too.
        const double sent = Bench::secondsBetween(transfer.first().at, transfer.last().at);
        QList<QByteArray> frames;
        qint64 bytes = 0;
        for (const auto &frame : transfer) {
            frames.append(frame.frame);
            bytes += frame.frame.size();
        }
        std::vector<double> bare;
        const double floor = Bench::bareRoundTrips(frames.mid(0, frames.size() - 1), card.port(), bare);
        transferRatios.push_back(sent / floor);
        callSeconds.push_back(call);
        transferBytes.push_back(double(bytes));
    }
    state.counters["ratio_transfer"] = Bench::median(transferRatios);
    state.counters["call_ms"] = Bench::median(callSeconds) * 1e3;
    state.counters["transfer_kb"] = Bench::median(transferBytes) / 1024;
}

constexpr int FleetSize = 8;
constexpr int FleetReplyDelayMs = 20;

// The seconds of one call of send with `displayWords`.
double timedSend(const BenchFolder &folder, const QStringList &displayWords)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    return Bench::timed([&] {
        if (RunCli(QStringList{QStringLiteral("send"), folder.project()} + displayWords, folder.path(), outStream,
                   errStream)
            != 0)
            throw std::runtime_error(err.toStdString());
    });
}

void BM_CliFleetVersusOneDisplay(benchmark::State &state)
{
    std::vector<std::unique_ptr<Bench::LoopbackCard>> cards;
    std::vector<quint16> ports;
    for (int i = 0; i < FleetSize; ++i) {
        cards.push_back(std::make_unique<Bench::LoopbackCard>(FleetReplyDelayMs));
        ports.push_back(cards.back()->port());
    }
    // A program of a few dozen frames: the cards' time, not the bytes, counts.
    const BenchFolder folder(ports, Content{1, 40});
    std::vector<double> ratios, oneSeconds, fleetSeconds;
    for (auto _ : state) {
        const double one = timedSend(folder, {QStringLiteral("--display"), QStringLiteral("1")});
        const double fleet = timedSend(folder, {QStringLiteral("--all")});
        ratios.push_back(fleet / one);
        oneSeconds.push_back(one);
        fleetSeconds.push_back(fleet);
    }
    state.counters["ratio_fleet"] = Bench::median(ratios);
    state.counters["one_ms"] = Bench::median(oneSeconds) * 1e3;
    state.counters["fleet_ms"] = Bench::median(fleetSeconds) * 1e3;
}

} // namespace

BENCHMARK(BM_CliSendVersusBareRoundTrips)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliFleetVersusOneDisplay)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
