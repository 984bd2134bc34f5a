/*
 * Checks withinReach, which takes the place a form asks for and a ScreenAreas (the available
 * areas, the index of the primary screen, and the whole areas) and returns the place the form is
 * given. The table expects a place to stay as it is while enough of it lies on the screens, and
 * otherwise to be moved onto one screen's available area, and shrunk where it is too large.
 * PrintTo makes a failing EXPECT_EQ show each QRect as its position and size.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "window_support/screen_reach.h"

using namespace quelm;

// Failures name the rectangle instead of its bytes.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

// One 1280 x 900 screen.
const ScreenAreas kOne{{QRect(0, 0, 1280, 900)}, 0, {QRect(0, 0, 1280, 900)}};
// A 1024 x 768 screen left of the primary one, whose task bar takes its 30
// bottom rows; listed first.
const ScreenAreas kPair{{QRect(-1024, 0, 1024, 768), QRect(0, 0, 1280, 870)},
                        1,
                        {QRect(-1024, 0, 1024, 768), QRect(0, 0, 1280, 900)}};
// Two 1280 x 1024 monitors side by side, the left one primary with a panel
// along its bottom 30 rows.
const ScreenAreas kSideBySide{{QRect(0, 0, 1280, 994), QRect(1280, 0, 1280, 1024)},
                              0,
                              {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1280, 1024)}};
// Two screens that show the same picture; no whole areas given, so the
// available ones stand for them.
const ScreenAreas kMirrored{{QRect(0, 0, 1280, 900), QRect(0, 0, 1280, 900)}, 0, {}};

// Worked from the kOne rows: at x 1280 with width 701 nothing lies on the 1280-wide screen, so x
// becomes 1280 - 701 = 579. At x 929, 351 of 701 columns are on, more than half, so it stays; at
// 930 only 350 are, and it moves. With width 700 at x 930 exactly half is on, and it stays. A top
// 16 rows above the screen stays; a top 20 rows above is brought down to 0.
TEST(FormPos, AStoredPlaceStaysWhereItCanBeReachedAndIsBroughtOntoAScreenElse)
{
    // One row holds the screen layout, the place asked for, the place expected back, and the text
    // that labels a failure.
    const struct {
        const char* what;
        // This is a reference, so a row names one of the layouts above or a ScreenAreas built in
        // the row itself.
        const ScreenAreas& screens;
        QRect wanted, given;
    } cases[] = {
        {"on the screen", kOne, {100, 100, 701, 337}, {100, 100, 701, 337}},
        {"in the far corner to the pixel", kOne, {579, 563, 701, 337}, {579, 563, 701, 337}},
        {"just beyond the right edge", kOne, {1280, 100, 701, 337}, {579, 100, 701, 337}},
        {"left on a monitor since unplugged", kOne, {1500, 950, 701, 337}, {579, 563, 701, 337}},
        {"more on than off", kOne, {929, 100, 701, 337}, {929, 100, 701, 337}},
        {"more off than on", kOne, {930, 100, 701, 337}, {579, 100, 701, 337}},
        {"half on, half off", kOne, {930, 100, 700, 337}, {930, 100, 700, 337}},
        {"half the title bar above the top", kOne, {100, -16, 521, 600}, {100, -16, 521, 600}},
        {"most of the title bar above the top", kOne, {100, -20, 521, 600}, {100, 0, 521, 600}},
        {"far too large", kOne, {50, 40, 1000000, 1000000}, {0, 0, 1280, 900}},
        {"too wide where it stands", kOne, {0, 0, 1400, 500}, {0, 0, 1280, 500}},
        {"too wide and partly off", kOne, {-100, 200, 1400, 500}, {0, 200, 1280, 500}},
        {"on the screen left of the primary", kPair, {-900, 100, 701, 337}, {-900, 100, 701, 337}},
        {"across both screens", kPair, {-300, 100, 701, 337}, {-300, 100, 701, 337}},
        {"mostly beyond the left screen", kPair, {-1500, 100, 701, 337}, {-1024, 100, 701, 337}},
        {"beyond every screen", kPair, {-3000, 100, 701, 337}, {0, 100, 701, 337}},
        {"wider than the left screen that holds most, wholly on the two", kPair, {-1024, 0, 1200, 700},
         {-1024, 0, 1200, 700}},
        {"too tall for the left screen that holds most, with no screen below", kPair, {-1024, 0, 1200, 800},
         {-1024, 0, 1024, 768}},
        {"an editor wider than either monitor, wholly on the two", kSideBySide, {800, 100, 1400, 700},
         {800, 100, 1400, 700}},
        {"wider than either monitor and past the right one", kSideBySide, {1200, 100, 1400, 700},
         {1280, 100, 1280, 700}},
        {"the whole screen, over its panel", kSideBySide, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        {"over the panel, its title bar above it", kSideBySide, {300, 200, 701, 824}, {300, 200, 701, 824}},
        {"taller than the screens", kSideBySide, {100, 30, 800, 1100}, {100, 0, 800, 994}},
        {"as wide as both and past their foot", kSideBySide, {0, 30, 2560, 1000}, {1280, 24, 1280, 1000}},
        {"mostly behind the task bar", kPair, {100, 720, 701, 337}, {100, 533, 701, 337}},
        {"a third on mirrored screens", kMirrored, {1000, 100, 840, 337}, {440, 100, 840, 337}},
        {"no screen known", ScreenAreas{}, {5000, 5000, 10, 10}, {5000, 5000, 10, 10}},
        {"only a screen of no size", ScreenAreas{{QRect()}, 0, {}}, {5000, 5000, 10, 10}, {5000, 5000, 10, 10}},
    };
    // Every row is checked even after one fails, and the row's text is streamed after the failed
    // comparison to name it.
    for (const auto& c : cases)
        EXPECT_EQ(withinReach(c.wanted, c.screens), c.given) << c.what;
}

} // namespace
