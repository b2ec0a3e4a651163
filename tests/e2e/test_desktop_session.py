"""What the user's session brings: Qt's own texts in the user's language (ours stay as written), and a
Wayland session that asks Qt for Wayland."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import APP_TITLE, TWO_MONITORS, Player  # noqa: E402

# Only LANG names the language: the variables that would outrank it are emptied, which Qt and the C
# library both read as unset.
ITALIAN = {"LANG": "it_IT.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}


class UserLanguage(E2ETestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bivora-locale-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.clip = os.path.join(self.folder, "clip.webm")
        subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=10", "!",
                        "video/x-raw,width=160,height=120,framerate=25/1", "!", "vp8enc", "deadline=1", "!",
                        "webmmux", "!", "filesink", f"location={self.clip}"], check=True, capture_output=True)

    def test_an_italian_locale_gives_qts_file_dialog_in_italian_and_leaves_our_boxes_as_written(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop, env=ITALIAN)
        player.choose("Apri Video")
        player.wait_trace("dialog open-file")
        dialog = desktop.wait_until(
            lambda: next((w for w in [desktop.active_window()] if w not in (None, player.main, player.mirror)), None),
            message="the file dialog did not take the focus")
        self.assertEqual(desktop.title(dialog), "Apri", "Qt's file dialog names itself in Italian")

        desktop.key("ctrl+a")
        desktop.type_text(self.clip)
        desktop.key("Return")
        information, _ = player.wait_dialog("information")
        self.assertEqual((information.caption, information.text), (APP_TITLE, "Buffer inizializzato..."))
        desktop.key("Return")
        # The confirmation box keeps its English caption and buttons: the window is titled "Confirm" and
        # the letter of "&Yes" answers it (an Italian "&Sì" would not take a y).
        player.wait_dialog("confirmation")
        desktop.key("y")
        player.wait_trace("confirmation answered yes")
        player.wait_trace("graph running")
        self.assertEqual(player.quit(), 0)


class WaylandSession(E2ETestCase):
    def test_a_session_that_asks_qt_for_wayland_still_gets_both_windows_on_their_monitors(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        # What a Wayland session exports. Nothing listens on that socket here: the program must not even try it.
        session = {"QT_QPA_PLATFORM": "wayland", "XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": "wayland-0"}
        player = Player(desktop, env=session)
        self.assertEqual(desktop.frame_geometry(player.main)[:2], (197, 107))
        desktop.wait_until(lambda: desktop.frame_geometry(player.mirror)[:2] == (1920, 229),
                           message="the mirror window is not on monitor 1")
        self.assertEqual(player.quit(), 0)


if __name__ == "__main__":
    unittest.main()
