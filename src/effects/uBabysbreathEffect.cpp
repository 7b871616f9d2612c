/*
 * Simulates n groups of n flakes that burst from a shared centre, drift at random and shrink until
 * they melt. Each pass first restarts the groups whose flakes are all dead, then moves every flake
 * and records it under element g * n + i.
 */
#include "uBabysbreathEffect.h"

#include "uParticleShapes.h"

#include <cmath>

BabysbreathEffect::BabysbreathEffect(const TLedRect &area, std::uint32_t seed)
    : DynamicBackgroundEffectBase(area, seed), m_groupSize(ElementCount)
{
    GroupCount = m_groupSize;
    // Each burst adds n to SpawnCount, so with n = 10 the limit of 140 equals 14 bursts.
    SpawnLimit = 4 * std::int64_t(m_groupSize) + std::int64_t(m_groupSize) * m_groupSize;
    ElementIcons = true;
}

void BabysbreathEffect::burst(Group &group, Flake *flakes)
{
    group.Divisor = RandomInt(5) + 1;
    // Keeps the centre off the edges: W 64 gives x from 12 to 49.
    const int x = RandomInt(int(std::trunc(0.6 * W()))) + int(std::trunc(0.2 * W()));
    const QPoint centre(x, RandomInt(int(std::trunc(0.6 * H()))) + int(std::trunc(0.2 * H())));
    for (int i = 0; i < m_groupSize; ++i) {
        Flake &flake = flakes[i];
        flake.Scale = float(RandomInt(20));
        flake.Angle = float(RandomInt(360));
        flake.Position = centre;
        flake.Dead = false;
        ResetDirection(flake.Direction);
    }
    group.DeadCount = 0;
    SpawnCount += m_groupSize;
    ++m_bursts;
}

void BabysbreathEffect::fly(int element, Group &group, Flake &flake)
{
    if (flake.Dead) {
        RecordHidden(element);
        return;
    }
    const int d = NextDirection(flake.Direction, true);
    // Drawn in its own statement because the order of two draws inside one argument list is
    // unspecified.
    const int dx = RandomInt(3) * DX[d];
    flake.Position += QPoint(dx, RandomInt(3) * DY[d]);
    // A float division: with whole numbers 2 / 3 … 2 / 5 would be 0 and the
    // flakes of a slow group would never melt.
    flake.Scale -= 2.0f / float(group.Divisor);
    // The flake is still recorded in the pass that kills it and hidden from the next one on. Scale
    // 19 with divisor 5 loses 0.4 a pass and lasts 48 passes.
    if (flake.Scale <= 0) {
        flake.Dead = true;
        ++group.DeadCount;
    }
    const QTransform transform = ParticleShapes::Transform(flake.Scale, flake.Angle);
    RecordPass(element, flake.Position.x(), flake.Position.y(),
               ParticleShapes::Size(ParticleShapes::Flake(), transform),
               [&](int size) { return ParticleShapes::Icon(ParticleShapes::Flake(), transform, size); });
}

void BabysbreathEffect::InitElements()
{
    const int n = m_groupSize;
    // Starting with all n flakes counted dead makes every group burst in the first pass.
    QList<Group> groups(n, Group{n, 1});
    QList<Flake> flakes(qsizetype(n) * n);
    RunPasses([&] {
        for (int g = 0; g < n; ++g) {
            if (groups[g].DeadCount == n)
                burst(groups[g], flakes.data() + qsizetype(g) * n);
        }
        for (int g = 0; g < n; ++g) {
            for (int i = 0; i < n; ++i)
                fly(g * n + i, groups[g], flakes[qsizetype(g) * n + i]);
        }
    });
}
