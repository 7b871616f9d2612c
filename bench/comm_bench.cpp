// Sending a 1 MB program to a card over loopback UDP, beside the floor of the
// same traffic: the very frames of the program as datagrams from one socket,
// each followed by the wait for its reply, without transports, frame reading,
// logging or retries. Both talk to one minimal responder that answers every
// frame at once with the success reply of its command.
//
// Every repetition sends the program and runs the floor, taking turns at
// going first so that neither gains from the other's warm-up, for frames of
// 256, 512 and 1024 bytes. Per frame: p50 and p99 of the program's packets
// (the time between two packets' progress reports) and of the floor's round
// trips, over all repetitions. The target: the program send takes at most
// 1.5 times the floor ("ratio_p50": the median over the repetitions of the
// send's p50 over the floor's in the same repetition; "ratio_total" likewise
// for the whole file).
#include "BenchSupport.h"
#include "LoopbackCard.h"
#include "BufferManager.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uProtocolManager.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

constexpr int ProgramSize = 1024 * 1024;

QByteArray program()
{
    QByteArray bytes(ProgramSize, '\0');
    QRandomGenerator generator(1);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

using Bench::bareRoundTrips;
using Bench::secondsBetween;
using Clock = std::chrono::steady_clock;

// The program send; the times between consecutive packets of a file go to `perFrame`.
double sendProgram(TMonitorInfo &monitor, const QByteArray &file, std::vector<double> &perFrame)
{
    ProtocolManager manager;
    Clock::time_point last;
    manager.OnProgress = [&](int done, int, int) {
        const Clock::time_point now = Clock::now();
        if (done > 1)
            perFrame.push_back(secondsBetween(last, now));
        last = now;
    };
    double seconds = 0;
    std::uint8_t status = rcNotSent;
    // The send's log is part of its work: it is all written before the send counts as done.
    seconds = Bench::timed([&] {
        status = manager.SendProgram(4, monitor, {file}, {QStringLiteral("s_p1.pcf")})->Status;
        TLogHandler::Instance()->Flush();
    });
    if (status != rcSuccess)
        throw std::runtime_error("the program send failed");
    return seconds;
}

void BM_SendVersusBareRoundTrips(benchmark::State &state)
{
    const int frameLength = int(state.range(0));
    Bench::LoopbackCard responder;
    TMonitorInfo monitor;
    TCommunicationParameter &connection = monitor.CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Udp);
    connection.SetFrameLength(frameLength);
    connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    connection.NetWorkParameter().SetPort(responder.port());
    const QByteArray file = program();
    QList<QByteArray> frames;
    for (const auto &frame : ProtocolManager::SplitFile(file, QStringLiteral("s_p1.pcf"), false, frameLength, 4))
        frames.append(BufferManager::BufferToBytes(*frame));

    // All frames of all repetitions, and each repetition's p50 and total.
    std::vector<double> sendFrames, bareFrames, sendMedians, bareMedians, sendTotals, bareTotals;
    const auto record = [](const std::vector<double> &repetition, std::vector<double> &all,
                           std::vector<double> &medians) {
        all.insert(all.end(), repetition.begin(), repetition.end());
        medians.push_back(Bench::median(repetition));
    };
    bool sendFirst = true;
    for (auto _ : state) {
        std::vector<double> sent, bare;
        if (sendFirst)
            sendTotals.push_back(sendProgram(monitor, file, sent));
        bareTotals.push_back(bareRoundTrips(frames, responder.port(), bare));
        if (!sendFirst)
            sendTotals.push_back(sendProgram(monitor, file, sent));
        sendFirst = !sendFirst;
        record(sent, sendFrames, sendMedians);
        record(bare, bareFrames, bareMedians);
    }
    const auto us = [](double seconds) { return seconds * 1e6; };
    state.counters["send_p50_us"] = us(Bench::median(sendFrames));
    state.counters["send_p99_us"] = us(Bench::percentile(sendFrames, 0.99));
    state.counters["bare_p50_us"] = us(Bench::median(bareFrames));
    state.counters["bare_p99_us"] = us(Bench::percentile(bareFrames, 0.99));
    // Each repetition's send against its own floor, so that a machine that
    // got busier or quieter between repetitions moves both sides of a ratio.
    state.counters["ratio_p50"] = Bench::median(Bench::ratios(sendMedians, bareMedians));
    state.counters["ratio_total"] = Bench::median(Bench::ratios(sendTotals, bareTotals));
}

} // namespace

BENCHMARK(BM_SendVersusBareRoundTrips)
    ->ArgName("frame")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The transports log every frame; keep that out of the build folder.
    QTemporaryDir logFolder;
    TLogHandler::Install(std::make_shared<TLogHandler>(logFolder.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TLogHandler::Install(nullptr);
    return 0;
}
