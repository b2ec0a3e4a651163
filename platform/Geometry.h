// Rectangles in virtual-desktop pixels, and the two placement rules windows follow.
#pragma once

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

// Moves a window straight onto a monitor across the edges it crosses; its size never changes.
Point FitToMonitor(const Rect& window, const Rect& monitor);

// Puts each edge lying less than `distance` pixels from the matching work-area edge onto it;
// right and bottom edges win over left and top.
Point SnapToWorkArea(const Rect& window, const Rect& workArea, int distance = 10);

}  // namespace platform
