/*
 * Checks ViewGeometry, which maps between client pixels and canvas image points through
 * displayRect. The width and height of displayRect are the zoomed canvas size, and its origin is
 * the negated scroll position. Zoom() is display width over canvas width, image rows count up from
 * the bottom, and a client pixel maps to its centre. Zoom steps scale by 1.2 in single precision,
 * with a floor of one display pixel. The tests also cover fitting, scroll sizes, zooming about a
 * pixel, the lowest row in view and the zoom text.
 */
#include "app/ViewGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewGeometry, ClientAndImagePointsMapBothWaysAtZoomOne) {
    ViewGeometry g;
    g.ResetToCanvas(100, 50);
    // Client row 0 is the top image row (49); pixel centres are taken.
    const CanvasPoint top = g.ClientToImage(0, 0);
    EXPECT_FLOAT_EQ(top.x, 0.5f);
    EXPECT_FLOAT_EQ(top.y, 49.5f);
    // The bottom-right client pixel is the centre of image row 0, and ImageToClient maps that
    // centre back to the same pixel.
    const CanvasPoint bottom = g.ClientToImage(99, 49);
    EXPECT_FLOAT_EQ(bottom.x, 99.5f);
    EXPECT_FLOAT_EQ(bottom.y, 0.5f);
    EXPECT_EQ(g.ImageToClient(99.5f, 0.5f), (WindowPoint{99, 49}));
}

TEST(ViewGeometry, MappingFollowsZoomAndScroll) {
    ViewGeometry g;
    g.ResetToCanvas(100, 50);
    g.displayRect.width = 200.0f;
    g.displayRect.height = 100.0f;
    // SetScrollPosition stores the scroll as a negative origin: (30, 10) gives (-30, -10).
    g.SetScrollPosition(30, 10);
    EXPECT_FLOAT_EQ(g.displayRect.x, -30.0f);
    EXPECT_FLOAT_EQ(g.displayRect.y, -10.0f);
    EXPECT_FLOAT_EQ(g.Zoom(), 2.0f);
    // Client (10, 0) is content (40, 10): image x 20.25, image y 50 - 5.25.
    const CanvasPoint p = g.ClientToImage(10, 0);
    // The quarter comes from the pixel centre: (40 + 0.5) / 2 = 20.25 and (10 + 0.5) / 2 = 5.25.
    EXPECT_FLOAT_EQ(p.x, 20.25f);
    EXPECT_FLOAT_EQ(p.y, 44.75f);
    EXPECT_EQ(g.ImageToClient(20.25f, 44.75f), (WindowPoint{10, 0}));
}

TEST(ViewGeometry, ZoomOutStopsAtOnePixelAndZoomInMultipliesFromThere) {
    ViewGeometry g;
    g.ResetToCanvas(30, 20);
    // Forty steps of 1/1.2 take both sides far below one pixel, so the floor of 1 holds for width
    // and height even on a canvas that is not square.
    for (int i = 0; i < 40; ++i) {
        g.ZoomOut();
    }
    EXPECT_FLOAT_EQ(g.displayRect.width, 1.0f);
    EXPECT_FLOAT_EQ(g.displayRect.height, 1.0f);
    g.ZoomIn();
    EXPECT_FLOAT_EQ(g.displayRect.width, 1.2f);
    EXPECT_FLOAT_EQ(g.displayRect.height, 1.2f);
}

TEST(ViewGeometry, ZoomStepsUseSinglePrecisionFactors) {
    ViewGeometry g;
    g.ResetToCanvas(1280, 720);
    g.displayRect.x = -7.0f;
    g.ZoomOut();
    // The comparisons are exact, so the step must equal the float product 1280 × (1/1.2f), and
    // zooming back in multiplies that product by 1.2f rather than restoring 1280.
    EXPECT_EQ(g.displayRect.width, 1280.0f * (1.0f / 1.2f));
    EXPECT_EQ(g.displayRect.x, -7.0f); // origins stay
    g.ZoomIn();
    EXPECT_EQ(g.displayRect.width, 1280.0f * (1.0f / 1.2f) * 1.2f);
}

TEST(ViewGeometry, ActualSizeAndFit) {
    ViewGeometry g;
    g.ResetToCanvas(1280, 720);
    g.ZoomIn();
    g.SetScrollPosition(100, 100);
    g.ZoomActual();
    g.ZeroOrigins();
    EXPECT_EQ(g.displayRect, (FloatRect{0, 0, 1280, 720}));

    // A canvas wider than the window: the smaller ratio wins, the whole canvas is visible.
    ASSERT_TRUE(g.ZoomFit(640, 600, 1280, 720));
    EXPECT_FLOAT_EQ(g.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(g.displayRect.height, 360.0f);
    // A tall canvas: the height ratio wins.
    g.ResetToCanvas(100, 400);
    // The ratios are 800/100 = 8 and 200/400 = 0.5, so the height ratio gives zoom 0.5.
    ASSERT_TRUE(g.ZoomFit(800, 200, 100, 400));
    EXPECT_FLOAT_EQ(g.Zoom(), 0.5f);
    // An empty canvas changes nothing.
    const FloatRect before = g.displayRect;
    EXPECT_FALSE(g.ZoomFit(800, 200, 0, 400));
    EXPECT_EQ(g.displayRect, before);
}

TEST(ViewGeometry, ScrollSizesFollowTheZoomedCanvas) {
    ViewGeometry g;
    g.ResetToCanvas(1280, 720);
    EXPECT_EQ(g.ScrollSizes(1280, 720), (ScrollSize{1280, 720}));
    g.ZoomIn();
    // At one step in, the scroll sizes are the zoomed canvas: 1280 × 1.2 = 1536 and 720 × 1.2 =
    // 864.
    EXPECT_EQ(g.ScrollSizes(1280, 720), (ScrollSize{1536, 864}));
    g.ResetToCanvas(10, 10);
    g.displayRect.width = 20.0f;
    EXPECT_EQ(g.ScrollSizes(0, 10), (ScrollSize{8, 8}));
    EXPECT_EQ(g.ScrollSizes(10, 0), (ScrollSize{4, 4}));
}

// A zoom step about a client pixel, scrolled to the position it returns, leaves the same picture point
// under that pixel; the moving step brings the point under one pixel to another.
TEST(ViewGeometry, ZoomAboutKeepsThePointUnderThePixel) {
    struct Case {
        bool in;
        int steps;
        int scrollX, scrollY;
        int fromX, fromY, toX, toY;
    };
    // The first four cases hold a picture point under the same pixel. The last two move the point
    // from one pixel to another, one zooming in and one out.
    const Case cases[] = {
        {true, 1, 0, 0, 100, 80, 100, 80},    {true, 3, 40, 25, 13, 200, 13, 200},
        {false, 1, 60, 30, 250, 10, 250, 10}, {false, 4, 0, 0, 0, 0, 0, 0},
        {true, 2, 10, 10, 30, 40, 320, 240},  {false, 2, 90, 70, 400, 300, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.in ? "in " : "out ") << c.steps << " from " << c.fromX << ","
                                          << c.fromY << " to " << c.toX << "," << c.toY);
        ViewGeometry g;
        g.ResetToCanvas(640, 480);
        g.SetScrollPosition(c.scrollX, c.scrollY);
        for (int i = 0; i < c.steps; ++i) {
            const CanvasPoint before = g.ClientToImage(c.fromX, c.fromY);
            const float zoomBefore = g.Zoom();
            // ZoomMoving changes the zoom and returns the scroll position to use. Setting its
            // negation as the origin puts the earlier point under the target pixel within 1e-3.
            const ScrollPosition target = g.ZoomMoving(c.in, c.fromX, c.fromY, c.toX, c.toY);
            EXPECT_NE(g.Zoom(), zoomBefore);
            // Unrounded, as the scroll position before the scroll bars round it.
            g.displayRect.x = -target.x;
            g.displayRect.y = -target.y;
            const CanvasPoint after = g.ClientToImage(c.toX, c.toY);
            EXPECT_NEAR(after.x, before.x, 1e-3);
            EXPECT_NEAR(after.y, before.y, 1e-3);
        }
        // When the two pixels coincide, ZoomAbout and ZoomMoving from equal copies must return the
        // same scroll position.
        if (c.fromX == c.toX && c.fromY == c.toY) {
            ViewGeometry same;
            same.ResetToCanvas(640, 480);
            same.SetScrollPosition(c.scrollX, c.scrollY);
            ViewGeometry moving = same;
            const ScrollPosition about = same.ZoomAbout(c.in, c.fromX, c.fromY);
            const ScrollPosition moved = moving.ZoomMoving(c.in, c.fromX, c.fromY, c.toX, c.toY);
            EXPECT_EQ(about.x, moved.x);
            EXPECT_EQ(about.y, moved.y);
        }
    }
}

// The lowest canvas row in view (rows count from the bottom), where a redraw begins its bands.
TEST(ViewGeometry, LowestRowInViewFollowsZoomScrollAndClientHeight) {
    struct Case {
        const char* what;
        float displayWidth, displayHeight;
        int scrollY;
        int clientHeight;
        std::int32_t canvasHeight;
        std::int32_t lowest;
    };
    // At zoom 1 with no scroll, client rows 0 to 29 show image rows 49 to 20, so the lowest is 20.
    // At zoom 2, 30 client rows show 15 image rows (49 to 35), and scrolling 40 client rows moves
    // them down 20 to end at 15. With 31 client rows, half of row 34 shows and counts. A view
    // taller than the picture stops at row 0.
    const Case cases[] = {
        {"the top 30 rows of 50 shown", 100, 50, 0, 30, 50, 20},
        {"scrolled to the bottom", 100, 50, 20, 30, 50, 0},
        {"a view taller than the picture", 100, 50, 0, 80, 50, 0},
        {"zoom 2: 15 rows shown", 200, 100, 0, 30, 50, 35},
        {"zoom 2, scrolled 40 client rows", 200, 100, 40, 30, 50, 15},
        {"zoom 1/2: the whole picture", 50, 25, 0, 30, 50, 0},
        {"zoom 2: a row half shown counts", 200, 100, 0, 31, 50, 34},
        {"an empty canvas", 100, 50, 0, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewGeometry g;
        g.ResetToCanvas(100, 50);
        g.displayRect.width = c.displayWidth;
        g.displayRect.height = c.displayHeight;
        g.SetScrollPosition(0, c.scrollY);
        EXPECT_EQ(g.LowestRowInView(c.clientHeight, c.canvasHeight), c.lowest);
    }
}

} // namespace

// Zooms of 10% and above round to a whole percent, so 0.0995 gives 9.95%, shown as 10%. Below ten,
// one decimal is kept: 0.083 gives 8.3%, and 0.00078 gives 0.078%, shown as 0.1%.
TEST(ViewGeometry, ZoomPercentTextRoundsAndKeepsADecimalBelowTen) {
    const std::pair<float, const char*> cases[] = {
        {1.0f, "100%"},   {1.2f, "120%"},   {1.44f, "144%"},  {1.728f, "173%"},   {0.5f, "50%"},
        {8.916f, "892%"}, {0.0995f, "10%"}, {0.083f, "8.3%"}, {0.00078f, "0.1%"},
    };
    for (const auto& [zoom, text] : cases) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(ZoomPercentText(zoom), text);
    }
}
