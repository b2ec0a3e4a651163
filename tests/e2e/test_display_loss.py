"""The X server going away under the player: one orderly end with code 1, never a crash.

Qt's event thread, the main thread and the video sink's streaming thread each see the broken connection on
their own; whichever is first must end the process alone. A death by signal (SIGSEGV, SIGABRT: a core) or
exit handlers run from two threads at once ("Timers cannot be stopped from another thread") is the fault.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

MEDIA = None
RUNS = 10


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-e2e-media-")
    # Long enough that every kill lands while frames are being drawn.
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=250", "pattern=ball", "!",
                    "video/x-raw,width=640,height=360,framerate=25/1", "!", "videoconvert", "!",
                    "vp8enc", "deadline=1", "cpu-used=16", "!", "webmmux", "name=mux", "!",
                    "filesink", f"location={os.path.join(MEDIA, 'ten-seconds.webm')}",
                    "audiotestsrc", "num-buffers=430", "samplesperbuffer=1024", "!", "audioconvert", "!",
                    "vorbisenc", "!", "mux."], check=True, stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


class DisplayLoss(E2ETestCase):
    def end_server_during_playback(self, how, after):
        """Plays the clip, sends the X server `how` `after` seconds into playback; the player's exit code
        and what it wrote to stderr."""
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        player.open_and_play(os.path.join(MEDIA, "ten-seconds.webm"))
        time.sleep(after)
        os.kill(desktop.xvfb.pid, how)
        code = player.app.wait_exit(10)
        return code, player.app.stderr()

    def assert_one_orderly_end(self, code, stderr, run):
        self.assertEqual(code, 1, f"run {run}: exit code {code} (negative: killed by that signal)\n{stderr}")
        self.assertNotIn("from another thread", stderr, f"run {run}: exit handlers ran on two threads\n{stderr}")

    def test_a_killed_server_ends_the_player_once_with_code_1_every_time(self):
        for run in range(RUNS):
            with self.subTest(run=run):
                # Spread over the frame period and beyond, so each thread in turn may be the first to see it.
                code, stderr = self.end_server_during_playback(signal.SIGKILL, 0.2 + 0.07 * run)
                self.assert_one_orderly_end(code, stderr, run)

    def test_a_server_that_shuts_down_ends_the_player_with_code_1(self):
        for run, how in enumerate((signal.SIGTERM, signal.SIGHUP)):
            with self.subTest(signal=how.name):
                code, stderr = self.end_server_during_playback(how, 0.3)
                self.assert_one_orderly_end(code, stderr, run)


if __name__ == "__main__":
    unittest.main()
