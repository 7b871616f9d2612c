#include "FreePlace.h"

#include <algorithm>
#include <vector>

namespace {

// The sorted, distinct starts a free place can have along one axis: the
// area's edge and the first pixel after each taken rectangle. Any free place
// can slide left and then up until it meets one of these, so trying them
// alone misses none.
std::vector<std::int64_t> candidateStarts(std::int64_t low, const QList<TLedRect> &taken, bool horizontal)
{
    std::vector<std::int64_t> starts{low};
    for (const TLedRect &rect : taken)
        starts.push_back(horizontal ? std::int64_t(rect.X) + rect.Width : std::int64_t(rect.Y) + rect.Height);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

} // namespace

std::optional<QPoint> FindFreePlace(const TWinRect &area, const QList<TLedRect> &taken, int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const std::vector<std::int64_t> xs = candidateStarts(area.Left, taken, true);
    const std::vector<std::int64_t> ys = candidateStarts(area.Top, taken, false);
    for (const std::int64_t y : ys) {
        if (y < area.Top || y + height - 1 > area.Bottom)
            continue;
        for (const std::int64_t x : xs) {
            if (x < area.Left || x + width - 1 > area.Right)
                continue;
            const TLedRect place = TLedRect::Create(std::int32_t(x), std::int32_t(y), width, height);
            if (std::none_of(taken.begin(), taken.end(),
                             [&place](const TLedRect &rect) { return rect.IntersectsWith(place); }))
                return QPoint(int(x), int(y));
        }
    }
    return std::nullopt;
}
