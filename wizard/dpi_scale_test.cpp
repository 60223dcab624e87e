// The one scaling rule of the window's geometry, at the four usual display scalings.
#include "dpi_scale.h"

#include <gtest/gtest.h>

#include "side_panel.h"
#include "wizard.h"

namespace {

// MulDiv rounds halves away from zero: 3 at 144 DPI is 4.5, giving 5; 2 at 120 is 2.5, giving 3;
// -3 at 120 is -3.75, giving -4.
TEST(Scale, NinetySixDpiKeepsEveryPixelOthersRoundToTheNearest) {
    const struct {
        int value, dpi, expected;
    } cases[] = {
        {640, 96, 640},  {470, 96, 470},  {1, 96, 1},    {0, 144, 0},     {640, 120, 800}, {470, 120, 588},
        {1, 120, 1},     {2, 120, 3},     {3, 120, 4},   {470, 144, 705}, {3, 144, 5},     {1, 144, 2},
        {470, 192, 940}, {-12, 144, -18}, {-3, 120, -4}, {196, 144, 294},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scale(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi << " DPI";
    }
}

// Prints a rectangle as text, so a failing EXPECT_EQ shows all four edges at once.
std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Edges, not sizes, are scaled: rectangles that touch at 96 DPI still touch.
TEST(ScaleRect, ScalesTheFourEdges) {
    // At 144 DPI each edge grows by half: 222 becomes 333 and 62 becomes 93.
    const struct {
        RECT rect;
        int dpi;
        RECT expected;
    } cases[] = {
        {{222, 62, 614, 362}, 96, {222, 62, 614, 362}},
        {{222, 62, 614, 362}, 144, {333, 93, 921, 543}},
        {{1, 1, 2, 2}, 120, {1, 1, 3, 3}},  // the size grows from 1 to 2: 2.5 rounds up
        {{2, 2, 3, 3}, 120, {3, 3, 4, 4}},  // and here stays 1
        {{346, 398, 430, 428}, 192, {692, 796, 860, 856}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(ScaleRect(c.rect, c.dpi)), Describe(c.expected)) << "at " << c.dpi << " DPI";
    }
}

// Each side is scaled on its own: 470 at 120 DPI is 587.5, which rounds to 588.
TEST(WizardClientRect, Is640By470At96AndGrowsWithTheDpi) {
    const struct {
        int dpi, width, height;
    } cases[] = {{96, 640, 470}, {120, 800, 588}, {144, 960, 705}, {192, 1280, 940}};
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(WizardClientRect(c.dpi)), Describe(RECT{0, 0, c.width, c.height})) << c.dpi << " DPI";
    }
}

// The icon's 72-pixel square moves and grows with its edges: 62 at 120 DPI is 77.5, giving 78, and
// 134 gives 168, so the square becomes 90 pixels.
TEST(SidePanelIconRect, SeventyTwoPixelsAt62x40At96) {
    const struct {
        int dpi;
        RECT expected;
    } cases[] = {
        {96, {62, 40, 134, 112}}, {120, {78, 50, 168, 140}}, {144, {93, 60, 201, 168}}, {192, {124, 80, 268, 224}}};
    for (const auto& c : cases) EXPECT_EQ(Describe(SidePanelIconRect(c.dpi)), Describe(c.expected)) << c.dpi;
}

}  // namespace
