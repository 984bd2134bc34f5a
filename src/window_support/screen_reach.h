#pragma once

// Whether a window placed where it was last closed can be reached: screens come
// and go between runs (a second monitor unplugged, a smaller one plugged in),
// and a window left on one that is gone has nothing on the screen to grab.

#include <QList>
#include <QRect>

namespace quelm {

// The desktop, in desktop coordinates: each screen's area without its panels
// and task bars, which of them is the primary one, and each screen's whole
// area (the same as the available one where none is given).
struct ScreenAreas {
    QList<QRect> available;
    qsizetype primary = 0;
    QList<QRect> full;
};

// The outer rectangle to give a window whose outer edges would be `wanted`.
// A window with at least half of its area, and half of the strip along its top
// where its title bar or drag strip lies, on the screens' available areas is
// in reach; a smaller part is not enough to find and grab it. One in reach
// stays exactly where it is, as large as it is, if it fits the screen that
// holds most of it (the primary screen when none holds any) or lies wholly on
// the screens together: across two monitors, or over an auto-hiding panel.
// Any other is cut down to that screen's available size and moved the least it
// takes to lie wholly on it.
QRect withinReach(const QRect& wanted, const ScreenAreas& screens);

} // namespace quelm
