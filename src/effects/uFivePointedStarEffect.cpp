/*
 * Simulates the stars pass by pass: stars that are unborn or below the sign are first placed anew,
 * then every star falls, grows and is recorded under its index.
 */
#include "uFivePointedStarEffect.h"

#include "uParticleShapes.h"

FivePointedStarEffect::FivePointedStarEffect(const TLedRect &area, std::uint32_t seed)
    : DynamicBackgroundEffectBase(area, seed)
{
    ElementIcons = true;
}

void FivePointedStarEffect::InitElements()
{
    QList<Star> stars(ElementCount);
    RunPasses([&] {
        for (Star &star : stars) {
            // A new star has y 0, so the first pass places them all; later y is past 0 because of
            // the fall.
            if (star.Position.y() <= H() && star.Position.y() != 0)
                continue;
            // Drawn in its own statement, since two draws among one call's arguments have no fixed
            // order and a seed must repeat its picture.
            const int x = RandomInt(W());
            star.Position = QPoint(x, RandomInt(H()));
            star.Scale = float(RandomInt(5) + 5);
            ++SpawnCount;
        }
        for (qsizetype i = 0; i < stars.size(); ++i) {
            Star &star = stars[i];
            star.Position.ry() += 3;
            star.Scale += 0.3f;
            const QTransform transform = ParticleShapes::Transform(star.Scale, 0);
            RecordPass(int(i), star.Position.x(), star.Position.y(),
                       ParticleShapes::Size(ParticleShapes::Star(), transform),
                       [&](int size) { return ParticleShapes::Icon(ParticleShapes::Star(), transform, size); });
        }
    });
}
