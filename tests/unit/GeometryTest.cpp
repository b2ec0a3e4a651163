// The fit-to-monitor move, start-up placement on every monitor layout, and edge snapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/WindowPlacement.h"
#include "platform/Geometry.h"

using platform::Point;
using platform::Rect;
using platform::TMonitor;

namespace {

// Both windows have the same size and lie wholly inside kPrimary, so on that monitor they keep
// their places. The worked results below start from these two corners.
const Rect kMain{197, 107, 502, 319};
const Rect kMirror{436, 229, 502, 319};
const Rect kPrimary{0, 0, 1920, 1080};

// Monitors are numbered from 0 in list order, because size() is read before the push. Both
// rectangles of a monitor get the same value, so tests built on this list cannot tell one from the
// other.
std::vector<TMonitor> Monitors(std::initializer_list<Rect> rects) {
    std::vector<TMonitor> list;
    for (const Rect& r : rects) list.push_back({static_cast<int>(list.size()), nullptr, r, r});
    return list;
}

}  // namespace

// The two points are the expected top left corners after placement.
struct Layout {
    const char* name;
    std::vector<TMonitor> monitors;
    Point main;
    Point mirror;
};

// gtest finds this overload through the type's namespace; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

class StartupPlacement : public testing::TestWithParam<Layout> {};

TEST_P(StartupPlacement, PutsBothWindowsOnTheFirstTwoMonitors) {
    auto placement = PlaceWindows(GetParam().monitors, kMain, kMirror);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->main, GetParam().main);
    EXPECT_EQ(placement->mirror, GetParam().mirror);
}

// The main window goes to the first monitor and the mirror to the second, moving only along an
// axis where it sticks out. With the second on the right, the mirror's left edge 436 is below
// 1920, so it becomes 1920 while the top stays 229. With the second on the left, its right edge
// 938 passes 0, so left becomes 0 - 502 = -502.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StartupPlacement,
    testing::Values(Layout{"SecondRight", Monitors({kPrimary, {1920, 0, 1280, 1024}}), {197, 107}, {1920, 229}},
                    Layout{"SecondLeftOfOrigin", Monitors({kPrimary, {-1280, 0, 1280, 1024}}), {197, 107}, {-502, 229}},
                    Layout{"SecondBelow", Monitors({kPrimary, {0, 1080, 1920, 1080}}), {197, 107}, {436, 1080}},
                    Layout{"FirstLeftOfOrigin", Monitors({{-1280, 0, 1280, 1024}, kPrimary}), {-502, 107}, {436, 229}},
                    Layout{"ThreeUseTheFirstTwo",
                           Monitors({kPrimary, {1920, 0, 1280, 1024}, {3200, 0, 800, 600}}),
                           {197, 107},
                           {1920, 229}}),
    [](const auto& info) { return std::string(info.param.name); });

// With nowhere to put the mirror the result is empty, not a pair of unchanged positions. An empty
// list is accepted too.
TEST(StartupPlacement, LeavesWindowsAloneWithFewerThanTwoMonitors) {
    EXPECT_FALSE(PlaceWindows(Monitors({kPrimary}), kMain, kMirror));
    EXPECT_FALSE(PlaceWindows({}, kMain, kMirror));
}

struct Fit {
    Rect window;
    Rect monitor;
    Point expected;
};

void PrintTo(const Fit& fit, std::ostream* out) {
    *out << "window " << fit.window.left << "," << fit.window.top << " " << fit.window.width << "x" << fit.window.height
         << " on monitor " << fit.monitor.left << "," << fit.monitor.top << " " << fit.monitor.width << "x"
         << fit.monitor.height;
}

class FitToMonitor : public testing::TestWithParam<Fit> {};

TEST_P(FitToMonitor, MovesStraightAcrossTheCrossedEdgeKeepingTheSize) {
    EXPECT_EQ(platform::FitToMonitor(GetParam().window, GetParam().monitor), GetParam().expected);
}

// Each axis gets at most one correction, and the left or top edge is considered first. A 1000 wide
// window at -50 moves to 0 and may still pass the right edge at 800. The same window at 50 has
// crossed only the right edge, so it goes to 800 - 1000 = -200. In the last case the bottom 2200
// passes 2160, so the top becomes 2060.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitToMonitor,
    testing::Values(Fit{{100, 100, 200, 100}, {0, 0, 800, 600}, {100, 100}},  // inside: stays
                    Fit{{700, 550, 200, 100}, {0, 0, 800, 600}, {600, 500}},  // over right and bottom
                    Fit{{600, 500, 200, 100}, {0, 0, 800, 600}, {600, 500}},  // touching both edges: stays
                    Fit{{-50, 700, 200, 100}, {0, 0, 800, 600}, {0, 500}},    // left of it and below
                    Fit{{-50, 10, 1000, 100}, {0, 0, 800, 600}, {0, 10}},     // wider, started left: left edge wins
                    Fit{{50, 10, 1000, 100}, {0, 0, 800, 600}, {-200, 10}},   // wider, started inside: right edge
                    Fit{{10, -100, 100, 900}, {0, 0, 800, 600}, {10, 0}},     // taller, started above: top edge
                    Fit{{10, 1000, 100, 100}, {0, 1080, 1920, 1080}, {10, 1080}},  // full rectangle, not the work area
                    Fit{{100, 2100, 100, 100}, {0, 1080, 1920, 1080}, {100, 2060}}),
    // "Window700_550_200x100OnMonitor0_0_800x600"; a negative coordinate reads "minus50".
    [](const testing::TestParamInfo<Fit>& info) {
        // A test name may not contain a minus sign, so the sign is spelt out and the absolute
        // value follows.
        const auto number = [](int value) { return (value < 0 ? "minus" : "") + std::to_string(std::abs(value)); };
        const auto rect = [&](const Rect& r) {
            return number(r.left) + "_" + number(r.top) + "_" + number(r.width) + "x" + number(r.height);
        };
        return "Window" + rect(info.param.window) + "OnMonitor" + rect(info.param.monitor);
    });

struct Snap {
    const char* name;
    Rect window;
    Point expected;
};

void PrintTo(const Snap& snap, std::ostream* out) {
    *out << snap.name;
}

class EdgeSnapping : public testing::TestWithParam<Snap> {};

TEST_P(EdgeSnapping, PullsEdgesCloserThanTenPixelsOntoTheWorkArea) {
    // The area is 1050 high, so the bottom cases are measured from 1050.
    const Rect workArea{0, 0, 1920, 1050};
    EXPECT_EQ(platform::SnapToWorkArea(GetParam().window, workArea), GetParam().expected);
}

// The limit is strict: a gap of 9 snaps and a gap of 10 stays, on either side of the edge. When
// both edges of an axis are close, the right or bottom one decides. A window at 3 with width 1912
// ends at 1915, 5 short of 1920, so it lands on 1920 - 1912 = 8 and not on 0. Likewise 4 + 1040 =
// 1044 is 6 short of 1050, which gives a top of 10.
INSTANTIATE_TEST_SUITE_P(Cases, EdgeSnapping,
                         testing::Values(Snap{"LeftAt9Snaps", {9, 300, 502, 319}, {0, 300}},
                                         Snap{"LeftAt10Stays", {10, 300, 502, 319}, {10, 300}},
                                         Snap{"LeftJustOutsideSnaps", {-9, 300, 502, 319}, {0, 300}},
                                         Snap{"TopAt9Snaps", {300, 9, 502, 319}, {300, 0}},
                                         Snap{"RightAt9Snaps", {1920 - 502 - 9, 300, 502, 319}, {1418, 300}},
                                         Snap{"RightAt10Stays", {1920 - 502 - 10, 300, 502, 319}, {1408, 300}},
                                         Snap{"BottomAt9Snaps", {300, 1050 - 319 - 9, 502, 319}, {300, 731}},
                                         Snap{"RightWinsOverLeft", {3, 300, 1912, 319}, {8, 300}},
                                         Snap{"BottomWinsOverTop", {300, 4, 502, 1040}, {300, 10}},
                                         Snap{"FarFromEveryEdge", {500, 400, 502, 319}, {500, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EdgeSnapping, UsesTheWorkAreaOfAMonitorAwayFromTheOrigin) {
    // Both axes snap in one call: the left edge is 5 from 1920 and the top is 5 from 0.
    EXPECT_EQ(platform::SnapToWorkArea({1925, 5, 502, 319}, {1920, 0, 1280, 1024}), (Point{1920, 0}));
}

TEST(MonitorOf, PicksTheMonitorAWindowOverlapsMostElseTheNearest) {
    auto monitors = Monitors({kPrimary, {1920, 0, 1280, 1024}});
    // The window spans 1800 to 2302: 120 pixels lie on the first monitor and 382 on the second.
    EXPECT_EQ(platform::MonitorOf(monitors, {1800, 100, 502, 319}).MonitorNum, 1);
    // The window spans 1500 to 2002, so 420 pixels are on the first monitor and only 82 on the
    // second.
    EXPECT_EQ(platform::MonitorOf(monitors, {1500, 100, 502, 319}).MonitorNum, 0);
    // This window overlaps neither monitor. The second ends at 3200 by 1024, much closer to it
    // than the first, which ends at 1920 by 1080.
    EXPECT_EQ(platform::MonitorOf(monitors, {3300, 1200, 100, 100}).MonitorNum, 1);
}
