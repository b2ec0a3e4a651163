"""Tracks as a user sees them: the subtitle track that the file marks as default drawn into the picture of both
windows (one not so marked never shown), and an interlaced clip shown as whole frames, without combs."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase, parse_ppm  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

MEDIA = None
BRIGHT = (255, 255, 255)
BRIGHT_TOLERANCE = 60  # anti-aliased glyph edges and two scalings
BLUE = (32, 64, 192)  # the subtitled clips' picture (0x2040c0)
BLUE_TOLERANCE = 24
# Subtitled clips made by make-ffmpeg-media: the track marked default or forced, or not marked.
DRAWN = ("subtitle-srt-default.mkv", "subtitle-mov-text-default.mp4", "subtitle-ass-default.mkv",
         "subtitle-srt-forced.mkv")
PARKED = "subtitle-srt-unmarked.mkv"


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-e2e-tracks-")
    source = os.environ.get("BIVORA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
    subprocess.run([os.path.join(source, "tests", "media", "make-ffmpeg-media"), MEDIA], check=True)


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def media(name):
    return os.path.join(MEDIA, name)


def edge_spread(image):
    """How far apart, in pixels, the rows put the left edge of the bright bar: a woven interlaced frame whose
    bar moved between its two fields puts every other row's edge elsewhere (a comb); a whole frame does not."""
    edges = []
    for y in range(image.height // 10, image.height - image.height // 10):
        row = image.row(y)
        bright = next((x for x in range(image.width) if row[3 * x] > 128), None)
        if bright is not None:
            edges.append(bright)
    return (max(edges) - min(edges)) if len(edges) > image.height // 2 else None


def last_frame_decoded_as_is(path, folder):
    """The clip's last frame as the decoder gives it, fields woven, for a reference of what a comb looks like."""
    subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={path}", "!", "tsdemux", "!", "h264parse", "!",
                    "avdec_h264", "!", "videoconvert", "!", "video/x-raw,format=RGB", "!", "pnmenc", "!",
                    "multifilesink", f"location={folder}/frame-%03d.ppm"], check=True, stdout=subprocess.DEVNULL)
    frames = sorted(name for name in os.listdir(folder) if name.startswith("frame-"))
    with open(os.path.join(folder, frames[-1]), "rb") as file:
        return parse_ppm(file.read())


class Tracks(E2ETestCase):
    def setUp(self):
        self.desktop = self.start_desktop(monitors=TWO_MONITORS)
        self.player = Player(self.desktop)
        self.ended = 0  # the streams that ended so far

    def pictures(self):
        """Both windows' client areas from one screenshot: the main window's, then the mirror's."""
        shot = self.desktop.screenshot()
        return [shot.crop(*self.desktop.client_geometry(window)) for window in (self.player.main, self.player.mirror)]

    def still_pictures(self):
        """Both windows once the clip has ended and its last frame stays. The end is waited for first: before
        the first frame (the graph starts as late as a sound output would) the windows stand still too."""
        self.ended += 1
        self.player.wait_trace("engine event 1", self.ended, timeout=30)
        previous = []

        def unchanged():
            current = self.pictures()
            same = bool(previous) and all(a.pixels == b.pixels for a, b in zip(previous, current))
            previous[:] = current
            return current if same else None

        return self.desktop.wait_until(unchanged, 10, "the windows never settled on the clip's last frame")

    def assert_shows_the_clip(self, picture, what):
        centre = picture.mean_colour((picture.width // 2 - 8, picture.height // 3, 16, 16))
        self.assertTrue(all(abs(m - c) <= BLUE_TOLERANCE for m, c in zip(centre, BLUE)),
                        f"{what} shows {centre}, not the clip's blue")

    def assert_no_exception(self):
        self.assertEqual(self.player.dialogs("exception"), [], "no command complained")

    def test_a_default_subtitle_track_is_drawn_below_the_centre_in_both_windows(self):
        for name in DRAWN:
            with self.subTest(clip=name):
                self.player.open_and_play(media(name))
                for window, picture in zip(("main", "mirror"), self.still_pictures()):
                    self.assert_shows_the_clip(picture, f"{name}: the {window} window")
                    w, h = picture.width, picture.height
                    below = picture.count_close((0, h // 2, w, h - h // 2), BRIGHT, BRIGHT_TOLERANCE)
                    above = picture.count_close((0, 0, w, h // 2), BRIGHT, BRIGHT_TOLERANCE)
                    self.assertGreater(below, w * h // 1000, f"{name}: no text below the centre of the {window}")
                    self.assertEqual(above, 0, f"{name}: something bright above the centre of the {window}")
        self.assert_no_exception()

    def test_a_subtitle_track_not_marked_default_stays_hidden(self):
        self.player.open_and_play(media(PARKED))
        for window, picture in zip(("main", "mirror"), self.still_pictures()):
            self.assert_shows_the_clip(picture, f"the {window} window")
            self.assertEqual(picture.count_close(None, BRIGHT, BRIGHT_TOLERANCE), 0,
                             f"text in the {window} window from a track the file does not mark")
        self.assert_no_exception()

    def test_an_interlaced_moving_bar_shows_without_combs_in_both_windows(self):
        # The clip combs as decoded: its last frame's bar edge zigzags by the bar's travel in one field.
        folder = tempfile.mkdtemp(prefix="frames-", dir=MEDIA)
        woven = edge_spread(last_frame_decoded_as_is(media("interlaced-320x240.ts"), folder))
        self.assertGreaterEqual(woven, 3, "the interlaced clip does not comb: it tests nothing")
        spreads = {}
        for name in ("progressive-320x240.ts", "interlaced-320x240.ts"):
            self.player.open_and_play(media(name))
            for window, picture in zip(("main", "mirror"), self.still_pictures()):
                spread = edge_spread(picture)
                self.assertIsNotNone(spread, f"{name}: no bar in the {window} window")
                # In pixels of the clip: the picture is 320 wide, the bar 40 of them.
                bar = sum(1 for x in range(picture.width) if picture.row(picture.height // 2)[3 * x] > 128)
                spreads[name, window] = spread * 40 / bar
        for window in ("main", "mirror"):
            interlaced = spreads["interlaced-320x240.ts", window]
            progressive = spreads["progressive-320x240.ts", window]
            self.assertLessEqual(interlaced, progressive + 1.5,
                                 f"the {window} window combs: the bar's edge spreads over {interlaced:.1f} pixels "
                                 f"of the clip against {progressive:.1f} for the progressive clip "
                                 f"and {woven} as decoded")
        self.assert_no_exception()


if __name__ == "__main__":
    import unittest

    unittest.main()
