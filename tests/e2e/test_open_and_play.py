"""Opening a video as a user: the file dialog, the two boxes, Yes and No, a missing file, cancel, close."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import APP_TITLE, MAIN_TITLE, MIRROR_TITLE, TWO_MONITORS, Player  # noqa: E402

MEDIA = None


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-e2e-media-")
    source = os.environ.get("BIVORA_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
    subprocess.run([os.path.join(source, "tests", "media", "make-media"), MEDIA], check=True)


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def media(name):
    return os.path.join(MEDIA, name)


GRAPH_STEPS = re.compile(r"^graph ")


def caption_width(desktop, window, right_margin):
    """Width in pixels of the caption that the window manager draws in a window's title bar: the span of
    columns that differ from the bar's plain background, past the icon and short of `right_margin` pixels
    of buttons on the right."""
    x, y, w, h = desktop.frame_geometry(window)
    top = desktop.frame_extents(window)[2]
    shot = desktop.screenshot()
    columns = [tuple(shot.pixel(x + i, y + r) for r in range(3, top - 3)) for i in range(w)]
    background = max(set(columns), key=columns.count)
    ink = [i for i in range(top, w - right_margin) if columns[i] != background]
    return ink[-1] - ink[0] + 1 if ink else 0


class OpenAndPlay(E2ETestCase):
    def start_player(self):
        self.desktop = self.start_desktop(monitors=TWO_MONITORS)
        self.player = Player(self.desktop)
        self.opens = 0
        self.answers = {"yes": 0, "no": 0}
        return self.player

    def graph_steps(self, since=0):
        return [line for line in self.player.trace()[since:] if GRAPH_STEPS.match(line)]

    def boxes(self):
        """The kinds of the boxes shown so far (the file dialog is not a box)."""
        return [d.kind for d in self.player.dialogs() if d.kind != "open-file"]

    def choose_file(self, path):
        """Apri Video, the path typed into the dialog's file-name field, Return. Returns the time of Return."""
        player, desktop = self.player, self.desktop
        self.opens += 1
        player.choose("Apri Video")
        player.wait_trace("dialog open-file", self.opens)
        dialog = desktop.wait_until(
            lambda: next((w for w in [desktop.active_window()] if w not in (None, player.main, player.mirror)), None),
            message="the file dialog did not take the focus")
        desktop.key("ctrl+a")
        desktop.type_text(path)
        pressed = time.monotonic()
        desktop.key("Return")
        return dialog, pressed

    def answer_boxes(self, yes, count=1):
        """Closes the information box and answers the question; checks both texts and captions."""
        information, box = self.player.wait_dialog("information", count)
        self.assertEqual(information.text, "Buffer inizializzato...")
        self.assertEqual(self.desktop.title(box), APP_TITLE)
        self.desktop.key("Return")
        question, box = self.player.wait_dialog("confirmation", count)
        self.assertEqual((question.caption, question.text), ("Confirm", "Avviare la riproduzione?"))
        self.assertEqual(self.desktop.title(box), "Confirm")
        self.desktop.key("Return" if yes else "Escape")
        answer = "yes" if yes else "no"
        self.answers[answer] += 1
        self.player.wait_trace("confirmation answered " + answer, self.answers[answer])

    def test_the_boxes_after_the_file_dialog_belong_to_the_window_it_was_chosen_from(self):
        player = self.start_player()
        desktop = self.desktop
        # The caption as the window manager draws it with room to spare, on a wide window of the harness's.
        reference = desktop.open_plain_window(APP_TITLE, 100, 600, 800, 100)
        desktop.activate(reference)
        full = caption_width(desktop, reference, 80)
        desktop.destroy_window(reference)

        player.choose("Apri Video", player.mirror)
        player.wait_trace("dialog open-file")
        desktop.wait_until(lambda: desktop.active_window() not in (None, player.main, player.mirror),
                           message="the file dialog did not take the focus")
        desktop.key("ctrl+a")
        desktop.type_text(media("h264-aac.mp4"))
        desktop.key("Return")
        information, box = player.wait_dialog("information")
        # Read once the window manager has framed it: a box just mapped may still report its first place.
        desktop.wait_until(lambda: desktop.frame_geometry(box)[0] >= 1920, message="the box is not on the mirror's monitor")
        self.assertEqual(desktop.property(box, "WM_TRANSIENT_FOR")[2], [player.mirror])
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", desktop.window_types(box))
        self.assertIn("_NET_WM_STATE_MODAL", desktop.wm_state(box))
        self.assertGreaterEqual(caption_width(desktop, box, 60), full - 1, "the box's caption is cut")
        # Minimised, the box comes straight back; activating its owner brings it forward.
        desktop.request_minimize(box)
        # The box may come back before a poll could see it hidden: give the minimise time to happen.
        time.sleep(0.3)
        desktop.wait_until(lambda: desktop.is_visible(box), message="the minimised box did not come back")
        desktop.request_activation(player.mirror)
        desktop.wait_until(lambda: desktop.active_window() == box, message="activating the owner left its box behind")
        desktop.key("Return")
        question, box = player.wait_dialog("confirmation")
        self.assertGreaterEqual(desktop.frame_geometry(box)[0], 1920, "the question is not on the mirror's monitor")
        desktop.key("Escape")
        player.wait_trace("confirmation answered no")

    def test_yes_plays_the_file_at_once(self):
        player = self.start_player()
        mark = len(player.trace())
        _, pressed = self.choose_file(media("h264-aac.mp4"))
        player.wait_dialog("information")
        print(f"\nfirst open: OK to 'Buffer inizializzato...' {1000 * (time.monotonic() - pressed):.0f} ms "
              "(includes the trace poll)", file=sys.stderr)
        self.answer_boxes(yes=True)
        player.wait_trace("graph running")
        self.assertEqual(self.graph_steps(mark), ["graph activated", "graph rendered 0", "graph running"],
                         "the first open has nothing to tear down")
        self.assertEqual(self.boxes(), ["information", "confirmation"])

        # A later open of a run: the playing graph goes first, then the new file loads.
        mark = len(player.trace())
        _, pressed = self.choose_file(media("vp8-opus.webm"))
        player.wait_dialog("information", 2)
        print(f"later open: OK to 'Buffer inizializzato...' {1000 * (time.monotonic() - pressed):.0f} ms",
              file=sys.stderr)
        self.answer_boxes(yes=True, count=2)
        player.wait_trace("graph running", 2)
        self.assertEqual(self.graph_steps(mark),
                         ["graph deactivated", "graph activated", "graph rendered 0", "graph running"])

    def test_no_leaves_it_stopped_and_play_starts_it(self):
        player = self.start_player()
        self.choose_file(media("vp8-opus.webm"))
        self.answer_boxes(yes=False)
        self.desktop.wait_until(lambda: self.desktop.active_window() == player.main,
                                message="the main window did not come back")
        self.assertNotIn("graph running", player.trace())
        player.choose("Play")
        player.wait_trace("handler Play1Click")
        player.wait_trace("graph running")
        player.choose("Pausa")
        player.wait_trace("graph paused")
        player.choose("Stop")
        player.wait_trace("graph stopped")
        self.assertEqual(player.dialogs("exception"), [], "no command complained")

    def test_a_missing_file_gives_exactly_the_exception_box_and_the_next_open_works(self):
        player = self.start_player()
        self.choose_file(os.path.join(MEDIA, "no-such-folder", "missing.mp4"))
        failure, box = player.wait_dialog("exception")
        self.assertRegex(failure.text, r"^.+ \(\$8[0-9A-F]{7}\)\.$")
        self.assertEqual(failure.caption, APP_TITLE)
        self.assertEqual(self.desktop.title(box), APP_TITLE)
        self.desktop.key("Return")
        self.desktop.wait_gone(APP_TITLE)
        self.assertEqual(self.boxes(), ["exception"], "one box, the exception box")

        self.choose_file(media("h264-aac.mp4"))
        self.answer_boxes(yes=True)
        player.wait_trace("graph running")

    def test_cancelling_the_dialog_while_playing_leaves_the_video_playing(self):
        player = self.start_player()
        self.choose_file(media("h264-aac.mp4"))
        self.answer_boxes(yes=True)
        player.wait_trace("graph running")
        mark = len(player.trace())
        player.choose("Apri Video")
        player.wait_trace("dialog open-file", 2)
        self.desktop.wait_until(lambda: self.desktop.active_window() not in (None, player.main, player.mirror),
                                message="the file dialog did not take the focus")
        self.desktop.key("Escape")
        self.desktop.wait_until(lambda: self.desktop.active_window() == player.main,
                                message="the main window did not come back")
        self.assertEqual(self.graph_steps(mark), [], "the media graph was not touched")
        self.assertEqual(self.boxes(), ["information", "confirmation"], "no box after the cancel")

    def test_closing_the_main_window_while_playing_ends_the_program_with_code_0(self):
        player = self.start_player()
        self.choose_file(media("vp8-opus.webm"))
        self.answer_boxes(yes=True)
        player.wait_trace("graph running")
        mark = len(player.trace())
        self.desktop.close(player.main)
        self.assertEqual(player.app.wait_exit(15), 0)
        self.assertIn("handler FormClose", player.trace()[mark:])
        self.assertEqual(self.graph_steps(mark), ["graph stopped", "graph cleared", "graph deactivated"])


if __name__ == "__main__":
    unittest.main()
