/*
 * Simulates shrinking rings pass by pass and records each pass as a card frame. RunPasses repeats
 * the pass until enough rings have started; restartSpent counts them, and RecordPass turns the new
 * corner and size into an icon and a step.
 */
#include "uCirqueEffect.h"

CirqueEffect::CirqueEffect(const TLedRect &area, std::uint32_t seed) : DynamicBackgroundEffectBase(area, seed)
{
    ElementIcons = true;
}

// Radii start at 0, so the first pass starts every ring.
void CirqueEffect::restartSpent(QList<Ring> &rings)
{
    for (Ring &ring : rings) {
        if (ring.Radius > 0)
            continue;
        ring.Radius = RandomInt(32);
        // Drawn before the constructor call, because argument order is unspecified and the seed
        // must give one result.
        const int x = RandomInt(W());
        ring.Centre = QPoint(x, RandomInt(H()));
        ++SpawnCount;
    }
}

void CirqueEffect::InitElements()
{
    QList<Ring> rings(ElementCount);
    const auto ringIcon = [](int size) {
        QPainterPath ring;
        // One pixel less than the icon, to leave room for the pen.
        ring.addEllipse(QRectF(0, 0, size - 1, size - 1));
        return OutlinedShape({size, size}, ring, 1);
    };
    RunPasses([&] {
        restartSpent(rings);
        for (qsizetype i = 0; i < rings.size(); ++i) {
            Ring &ring = rings[i];
            const int d = NextDirection(ring.Direction, false);
            ring.Centre += 3 * QPoint(DX[d], DY[d]);
            ring.Radius -= RandomInt(2) + 1;
            // The radius may now be −1; RecordPass takes the negative size as 0 and shows nothing.
            const QPoint corner = ring.Centre - QPoint(ring.Radius, ring.Radius);
            RecordPass(int(i), corner.x(), corner.y(), 2 * ring.Radius, ringIcon);
        }
    });
}
