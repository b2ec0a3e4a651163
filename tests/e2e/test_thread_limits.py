"""Streaming threads that cannot be made: the open fails with a box and the player still ends at once.

The player runs with a large default thread stack (glibc takes it from the stack limit at start-up), and
once its plug-ins are loaded its address space is capped a little above what it uses: every allocation
still fits, but no new thread does. Before, such an open aborted (an exception from a thread start on a
streaming thread) or played on without the thread, and the next open or "Esci" then waited for ever for it.
"""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import TWO_MONITORS, Player, make_test_media  # noqa: E402

MEDIA = None
THREAD_STACK = 256 << 20
# Room left for allocations under the cap: far more than a small clip's graph needs, less than one stack.
HEADROOM = 128 << 20
NO_MEMORY_TEXT = "There was not enough memory to complete the operation. ($8007000E)."


def setUpModule():
    global MEDIA
    MEDIA = make_test_media()


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def address_space(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmSize for {pid}")


class ThreadLimits(E2ETestCase):
    def test_an_open_whose_threads_cannot_start_fails_with_a_box_and_esci_still_ends_the_player(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop, launcher=["prlimit", f"--stack={THREAD_STACK}"])
        clip = os.path.join(MEDIA, "h264-aac.mp4")
        # Unlimited first: the plug-ins a render needs are loaded once and stay mapped.
        player.open_and_play(clip)
        # A missing file takes the played graph and its threads down, and starts none of its own.
        player.open_file(os.path.join(MEDIA, "missing.mp4"))
        player.wait_dialog("exception", 1)
        desktop.key("Return")
        desktop.wait_until(lambda: desktop.active_window() == player.main, message="the main window did not come back")

        cap = address_space(player.app.pid) + HEADROOM
        subprocess.run(["prlimit", "--pid", str(player.app.pid), f"--as={cap}"], check=True)
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                player.open_file(clip)
                box, _ = player.wait_dialog("exception", 2 + attempt, timeout=20)
                self.assertEqual(box.text, NO_MEMORY_TEXT)
                self.assertEqual(len(player.dialogs("information")), 1,
                                 "a graph without its threads was reported as rendered")
                desktop.key("Return")
                desktop.wait_until(lambda: desktop.active_window() == player.main,
                                   message="the main window did not come back")
        self.assertTrue(player.app.running(), player.app.output())
        started = time.monotonic()
        self.assertEqual(player.quit(timeout=10), 0, player.app.output())
        self.assertLess(time.monotonic() - started, 2.0, "Esci waited for a thread that was never made")


if __name__ == "__main__":
    unittest.main()
