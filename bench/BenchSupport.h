#pragma once

// What the benchmarks share. The machine they run on is shared and its load
// changes from second to second, so a target is never read off one wall time:
// each repetition times the cases it compares back to back, and the figures
// are medians (and ratios) over the repetitions.

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace Bench {

// The default sign of a new display.
constexpr int SignWidth = 1024;
constexpr int SignHeight = 128;
// 宋体 at 24 points is 32 pixels wide: 32 characters fill a screen.
constexpr int CharactersPerScreen = SignWidth / 32;

// Chinese in 宋体 at 24 points, a new colour run (red, yellow, green) every
// eight characters, as a text pasted from a coloured document holds them.
inline QString colouredChineseRtf(int characters)
{
    const QString pool = QStringLiteral("欢迎光临本店今日特价商品优惠活动火热进行中敬请关注");
    QString body;
    for (int i = 0; i < characters; ++i) {
        if (i % 8 == 0)
            body += QStringLiteral("\\cf%1 ").arg(1 + i / 8 % 3);
        body += QStringLiteral("\\u%1?").arg(qint16(pool[i % pool.size()].unicode()));
    }
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}"
                          "\\pard\\f0\\fs48 %1\\par}")
        .arg(body);
}

// Seconds the call takes.
template <typename Action>
double timed(Action &&action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of every thread of the process so far.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The value below which `fraction` of the samples lie (nearest rank).
inline double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = std::size_t(std::ceil(fraction * double(samples.size())));
    return samples[std::min(samples.size() - 1, rank == 0 ? 0 : rank - 1)];
}

inline double median(const std::vector<double> &samples)
{
    return percentile(samples, 0.5);
}

// Per repetition the quotient of two times measured back to back.
inline std::vector<double> ratios(const std::vector<double> &numerators, const std::vector<double> &denominators)
{
    std::vector<double> result;
    for (std::size_t i = 0; i < std::min(numerators.size(), denominators.size()); ++i)
        result.push_back(denominators[i] > 0 ? numerators[i] / denominators[i] : 0);
    return result;
}

} // namespace Bench
