"""A full path typed into the file dialog is taken on the first Return, whatever the dialog is still doing.

The second and later opens start in the folder of the last file with that file preselected, and the dialog
loads the folder while the user types. Qt's dialog prefers the rows selected in its list to the typed text,
and typing a path through the folder can leave the folder's own row selected: the dialog then greyed Open
and ignored every Return. Here the player shares one core with two busy loops, as on a loaded desktop, and
each path is typed at once when the dialog takes the focus.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

OPENS = 12
BUSY_LOOPS = 2


class TypedPath(E2ETestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bivora-e2e-typed-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        clip = os.path.join(self.folder, "first.webm")
        subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=25", "!",
                        "video/x-raw,width=160,height=120,framerate=25/1", "!", "videoconvert", "!",
                        "vp8enc", "deadline=1", "!", "webmmux", "!", "filesink", f"location={clip}"],
                       check=True, stdout=subprocess.DEVNULL)
        # A folder of some size, so that loading it takes a while on a busy core.
        for index in range(40):
            shutil.copy(clip, os.path.join(self.folder, f"clip-{index:02d}.webm"))

    def load_core(self, core):
        for _ in range(BUSY_LOOPS):
            busy = subprocess.Popen(["taskset", "-c", str(core), "sh", "-c", "while :; do :; done"])
            self.addCleanup(busy.wait)
            self.addCleanup(busy.send_signal, signal.SIGKILL)

    def test_a_typed_full_path_opens_on_the_first_return_every_time(self):
        core = max(os.sched_getaffinity(0))
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop, launcher=["taskset", "-c", str(core)])
        player.open_and_play(os.path.join(self.folder, "first.webm"))
        self.load_core(core)
        for attempt in range(OPENS):
            with self.subTest(attempt=attempt):
                informations = len(player.dialogs("information"))
                path = os.path.join(self.folder, f"clip-{attempt:02d}.webm")
                player.open_file(path)
                # One Return only: a dialog that ignored it stays up and no box comes.
                player.wait_dialog("information", informations + 1, timeout=20)
                desktop.key("Return")
                player.wait_dialog("confirmation", informations + 1, timeout=20)
                desktop.key("Escape")
                desktop.wait_until(lambda: desktop.active_window() == player.main, 20,
                                   "the main window did not come back")
        self.assertEqual(player.dialogs("exception"), [])
        self.assertEqual(player.quit(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
