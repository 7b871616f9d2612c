/*
 * Simulates the flakes pass by pass: melted ones are placed anew, then every flake moves, shrinks,
 * turns and is recorded under its index.
 */
#include "uSnowEffect.h"

#include "uParticleShapes.h"

#include <cmath>

SnowEffect::SnowEffect(const TLedRect &area, std::uint32_t seed) : DynamicBackgroundEffectBase(area, seed)
{
    ElementIcons = true;
}

void SnowEffect::InitElements()
{
    QList<Flake> flakes(ElementCount);
    RunPasses([&] {
        for (Flake &flake : flakes) {
            // New flakes have scale 0, so the first pass places them all. One placed at scale 5 is
            // recorded at 4.5 down to 0, ten passes, and then replaced.
            if (flake.Scale > 0)
                continue;
            flake.Scale = float(RandomInt(15));
            // At width 64 the draw is made for 51 and shifted right by 12.8, leaving room for the
            // leftward drift.
            const int x = int(std::trunc(RandomInt(int(std::trunc(0.8 * W()))) + 0.2 * W()));
            flake.Position = QPoint(x, RandomInt(H()));
            ++SpawnCount;
        }
        for (qsizetype i = 0; i < flakes.size(); ++i) {
            Flake &flake = flakes[i];
            const int d = NextDirection(flake.Direction, false);
            // Flakes always drift left; the direction only moves them up or down.
            flake.Position += 4 * QPoint(-1, DY[d]);
            flake.Scale -= 0.5f;
            // The angle is shared, so neighbouring flakes in a pass differ by one degree.
            if (Angle >= 360)
                Angle = 0;
            const QTransform transform = ParticleShapes::Transform(flake.Scale, Angle);
            ++Angle;
            RecordPass(int(i), flake.Position.x(), flake.Position.y(),
                       ParticleShapes::Size(ParticleShapes::Flake(), transform),
                       [&](int size) { return ParticleShapes::Icon(ParticleShapes::Flake(), transform, size); });
        }
    });
}
