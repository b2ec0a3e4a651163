"""Makes docs/screenshot.png for the README: both windows on a two-monitor desktop, the menu open.

Run from anywhere after a build: python3 tests/e2e/make_readme_screenshot.py [build-dir]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Desktop  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def main():
    if len(sys.argv) > 1:
        os.environ["BIVORA_BUILD_DIR"] = sys.argv[1]
    with Desktop(monitors=TWO_MONITORS) as desktop:
        player = Player(desktop)
        x, y = player.client_centre(player.mirror)
        player.open_menu(player.mirror, at=(x - 120, y - 60))
        shot = desktop.screenshot()
        # Both monitors' upper parts, where the windows are.
        shot = shot.crop(0, 60, 3200, 560)
        path = os.path.join(ROOT, "docs", "screenshot.png")
        shot.save_png(path)
        desktop.key("Escape")
        player.quit()
    print(path)


if __name__ == "__main__":
    main()
