#pragma once

#include "BinaryFilesManager.h"
#include "MatrixWords.h"
#include "uColorFilter.h"

class TMonitorInfo;

// What building one display's card data reads, taken from that display's
// sign when the build starts and handed down to every maker and card file of
// the build: the colour filter of its colours, grey levels and threshold, the
// word order of its card model (or both orders) and the grey levels, gamma
// and sample form of its matrix words. A build reads nothing process-wide and
// writes nothing shared, so builds, and the regions of one build, run on any
// threads while the GUI thread keeps changing the shared colour filter.
class BuildContext
{
public:
    enum Variants { CardWordOrder, BothWordOrders };

    BuildContext(const TMonitorInfo &sign, Variants variants);

    // The sign being built for (read only, and only while the build runs).
    const TMonitorInfo &Sign() const { return m_sign; }
    const TColorFilter &ColorFilter() const { return m_filter; }
    // MakeBothVariants, and the word order of the card's model when only one
    // variant is made.
    const BinaryFilesManager &Files() const { return m_files; }
    // The sign's card model takes programs over a dynamic background.
    bool AllowsDynamicBackground() const { return m_allowsDynamicBackground; }
    // The sign's colour planes (colour mode + 1).
    int ColorCount() const { return m_colorCount; }
    // The layout of the sign's words for `colorCount` planes.
    MatrixWordLayout WordLayout(int colorCount) const;

private:
    const TMonitorInfo &m_sign;
    TColorFilter m_filter;
    BinaryFilesManager m_files;
    bool m_allowsDynamicBackground;
    int m_colorCount;
    MatrixWordLayout m_words;
};
