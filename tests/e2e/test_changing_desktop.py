"""The desktop changes under a playing video: monitors go and come, windows are closed mid-way, commands come in
a burst. Nothing crashes, nothing is left running, the program ends with exit code 0."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import MAIN_TITLE, MIRROR_TITLE, Player  # noqa: E402

MEDIA = None
# Room on the X screen for a third monitor plugged in later.
SCREEN = (4480, 1080)
MONITORS = [(1920, 1080, 0, 0), (1280, 1024, 1920, 0)]


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-changing-")
    source = os.environ.get("BIVORA_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
    subprocess.run([os.path.join(source, "tests", "media", "make-media"), MEDIA], check=True)
    # A long clip, so that it still plays through everything a test does to the desktop.
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=1500", "pattern=ball", "!",
                    "video/x-raw,width=320,height=240,framerate=25/1", "!", "videoconvert", "!", "vp8enc", "deadline=1",
                    "!", "webmmux", "!", "filesink", f"location={os.path.join(MEDIA, 'long.webm')}"],
                   check=True, stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def media(name):
    return os.path.join(MEDIA, name)


class ChangingDesktop(E2ETestCase):
    def start(self):
        self.desktop = self.start_desktop(monitors=MONITORS, screen_size=SCREEN)
        self.player = Player(self.desktop)
        self.opens = 0
        return self.player

    def choose_file(self, path):
        player, desktop = self.player, self.desktop
        self.opens += 1
        player.choose("Apri Video")
        player.wait_trace("dialog open-file", self.opens)
        desktop.wait_until(
            lambda: desktop.active_window() not in (None, player.main, player.mirror),
            message="the file dialog did not take the focus")
        desktop.key("ctrl+a")
        desktop.type_text(path)
        desktop.key("Return")

    def play(self, path):
        player, desktop = self.player, self.desktop
        running = player.count("graph running")
        informations, questions = len(player.dialogs("information")), len(player.dialogs("confirmation"))
        self.choose_file(path)
        ready, box = player.wait_dialog("information", informations + 1, timeout=20)
        self.assertEqual(ready.text, "Buffer inizializzato...")
        desktop.key("Return")
        player.wait_dialog("confirmation", questions + 1)
        desktop.key("Return")
        player.wait_trace("graph running", running + 1)

    def monitor_count(self):
        player, desktop = self.player, self.desktop
        shown = len(player.dialogs("information"))
        player.choose("Conta monitor del pc")
        counted, _ = player.wait_dialog("information", shown + 1, timeout=15)
        desktop.key("Return")
        desktop.wait_until(lambda: desktop.active_window() == player.main, message="the main window did not come back")
        return counted.text

    def assert_clean_exit(self, code):
        self.assertEqual(code, 0, self.player.app.output())
        self.assertEqual(self.player.dialogs("exception"), [])
        self.assertEqual(self.player.dialogs("application-error"), [])
        self.assertNotIn("CRITICAL", self.player.app.stderr())

    def test_monitors_removed_and_added_while_a_video_plays(self):
        player = self.start()
        self.play(media("long.webm"))
        names = [m[0] for m in self.desktop.monitors()]
        for round_ in range(3):
            self.desktop.remove_monitor(names[1])
            self.assertEqual(self.monitor_count(), "Disponibile(i) 1 monitor(s) nel sistema grafico di questo pc")
            names[1] = self.desktop.add_monitor(1280, 1024, 1920, 0)
            third = self.desktop.add_monitor(1280, 1024, 3200, 0)
            self.assertEqual(self.monitor_count(), "Disponibile(i) 3 monitor(s) nel sistema grafico di questo pc")
            self.desktop.remove_monitor(third)
        self.assertNotIn("graph stopped", player.trace(), "the video played through")
        self.assertTrue(self.desktop.find_windows(MIRROR_TITLE), "the mirror window is still there")
        self.assert_clean_exit(player.quit())

    def test_the_mirror_window_closed_during_playback(self):
        player = self.start()
        self.play(media("long.webm"))
        self.desktop.close(player.mirror)
        self.desktop.wait_until(lambda: not self.desktop.find_windows(MIRROR_TITLE) or player.app.running(),
                                message="the program ended with the mirror window")
        self.assertTrue(player.app.running())
        self.monitor_count()
        player.choose("Pausa")
        player.wait_trace("graph paused")
        player.choose("Play")
        player.wait_trace("graph running", 2)
        self.assert_clean_exit(player.quit())

    # The close request waits in the queue while the render runs and is read inside the box that follows,
    # which blocks the main window: like any close asked for while a box is open, it is ignored.
    def test_the_main_window_closed_during_a_render_is_ignored_and_the_program_goes_on(self):
        player = self.start()
        # A named pipe with a writer that sends nothing: the render waits for the streams until its bound.
        fifo = media("slow.webm")
        os.mkfifo(fifo)
        writer = os.open(fifo, os.O_RDWR)  # read and write: opening does not block, and the pipe has a writer
        self.addCleanup(os.close, writer)
        self.choose_file(fifo)
        self.desktop.wait_until(lambda: self.desktop.active_window() in (None, player.main, player.mirror),
                                message="the file dialog did not go")
        self.desktop.close(player.main)
        player.wait_dialog("exception", timeout=30)
        self.desktop.key("Return")
        self.desktop.wait_until(lambda: self.desktop.active_window() == player.main,
                                message="the main window did not come back")
        self.assertTrue(player.app.running(), "the close asked for during the render was carried out")
        self.assertNotIn("handler FormClose", player.trace())
        self.assertEqual(self.monitor_count(), "Disponibile(i) 2 monitor(s) nel sistema grafico di questo pc")
        self.desktop.close(player.main)
        self.assertEqual(player.app.wait_exit(10), 0, player.app.output())
        self.assertEqual(player.count("handler FormClose"), 1)

    def test_a_burst_of_fifty_transport_commands_while_playing(self):
        player = self.start()
        self.play(media("long.webm"))
        chooser = random.Random(20240501)
        commands = [chooser.choice(["Play", "Pausa", "Stop"]) for _ in range(50)]
        steps = {"Play": "graph running", "Pausa": "graph paused", "Stop": "graph stopped"}
        for command in commands:
            player.choose(command)
        expected = {step: commands.count(command) for command, step in steps.items()}
        expected["graph running"] += 1
        for step, count in expected.items():
            player.wait_trace(step, count, timeout=30)
        self.assertEqual(self.monitor_count(), "Disponibile(i) 2 monitor(s) nel sistema grafico di questo pc")
        self.assert_clean_exit(player.quit())


if __name__ == "__main__":
    unittest.main()
