"""End-to-end test harness: a private X desktop with monitors and a window manager, driven as a user.

Typical use:

    from harness import E2ETestCase

    class PlayerTest(E2ETestCase):
        def test_opens(self):
            desktop = self.start_desktop(monitors=[(1920, 1080, 0, 0), (1280, 1024, 1920, 0)])
            app = desktop.launch([player_binary])
            window = desktop.wait_window("Player")
            x, y, w, h = desktop.frame_geometry(window)
"""

from .desktop import Desktop
from .programs import App
from .timing import POLL_INTERVAL, wait_until
from .image import Image, parse_ppm
from .testcase import E2ETestCase

__all__ = ["App", "Desktop", "E2ETestCase", "Image", "POLL_INTERVAL", "parse_ppm", "wait_until"]
