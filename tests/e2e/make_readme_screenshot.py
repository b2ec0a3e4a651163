"""Makes docs/screenshot.png for the README: both windows on a two-monitor desktop, the menu open.

Run from anywhere after a build: python3 tests/e2e/make_readme_screenshot.py [build-dir]
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Desktop  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def main():
    if len(sys.argv) > 1:
        os.environ["BIVORA_BUILD_DIR"] = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="bivora-readme-")
    video = os.path.join(folder, "bars.webm")
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=250", "pattern=smpte", "!",
                    "video/x-raw,width=640,height=360,framerate=25/1", "!", "vp8enc", "!", "webmmux", "!",
                    "filesink", f"location={video}"], check=True)
    with Desktop(monitors=TWO_MONITORS) as desktop:
        player = Player(desktop)
        player.open_and_play(video)
        x, y = player.client_centre(player.mirror)
        player.open_menu(player.mirror, at=(x - 120, y - 60))
        shot = desktop.screenshot()
        # Each monitor's part around its window, side by side.
        main_part, mirror_part = os.path.join(folder, "main.png"), os.path.join(folder, "mirror.png")
        shot.crop(170, 90, 560, 470).save_png(main_part)
        shot.crop(1900, 90, 560, 470).save_png(mirror_part)
        path = os.path.join(ROOT, "docs", "screenshot.png")
        subprocess.run(["convert", main_part, "-size", "12x470", "xc:#404040", mirror_part, "+append", path],
                       check=True)
        desktop.key("Escape")
        player.quit()
    print(path)


if __name__ == "__main__":
    main()
