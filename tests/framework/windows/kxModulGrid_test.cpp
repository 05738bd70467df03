// The size rule of grid windows without a stored position.
#include "framework/windows/kxModulGrid.h"

#include <gtest/gtest.h>

namespace {

// Runs GridWindowFitBounds over a table of window geometries and compares the whole returned
// rectangle, position as well as size. The starting height 342 returns in no expected result: mode
// 1 gives 400 in a main window 800 high and 300 in one 600 high.
TEST(GridWindowFit, WidthFollowsTheColumnsWithinTheMainWindow)
{
    struct Case {
        const char* name;
        QRect current;
        int columns;
        QSize main;
        uint8_t mode;
        // With 900 columns the formula asks for 947, so the limit decides: 800 - 160 and 900 - 260
        // both give 640.
        QRect expected;
    };
    // window 682 wide, panel client 660, thumb 17: w = 682 + columns + 17 - 660 + 8 = columns + 47.
    const Case cases[] = {
        {"columns that fit", QRect(30, 40, 682, 342), 700, QSize(1200, 800), 1, QRect(30, 40, 747, 400)},
        {"narrow columns: at least 560", QRect(30, 40, 682, 342), 100, QSize(1200, 800), 1, QRect(30, 40, 560, 400)},
        {"small main window, mode 1: client - 160", QRect(30, 40, 682, 342), 900, QSize(800, 600), 1,
         QRect(30, 40, 640, 300)},
        {"small main window, other mode: client - 260", QRect(30, 40, 682, 342), 900, QSize(900, 600), 2,
         QRect(30, 40, 640, 200)},
        {"placed at 0,0: 120,60", QRect(0, 0, 682, 342), 700, QSize(1200, 800), 1, QRect(120, 60, 747, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridWindowFitBounds(c.current, c.columns, 17, 660, c.main, c.mode), c.expected);
    }
}

} // namespace
