"""The mirror window as a user sees it: every frame stretched over its whole client area, kept through Stop,
Pause and the end of the stream, redrawn at once when resized, and fed while hidden."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase, wait_until  # noqa: E402
from player import APP_TITLE, TWO_MONITORS, Player  # noqa: E402
from test_surface import letterbox  # noqa: E402

MEDIA = None
BLACK = (0, 0, 0)
RED = (224, 48, 48)
GREEN = (48, 192, 64)
BLUE = (40, 40, 224)
TOLERANCE = 28  # VP8 and two colour conversions round
# H.264 clips of one colour in each matrix and range (range:matrix:transfer:primaries, 1 full, 2 limited): 75 %
# grey read in the wrong range is 204 for 191, blue in the wrong matrix 10 or more off.
COLOUR_CLIPS = {
    "grey-601-full.mp4": ((191, 191, 191), 640, 360, "1:4:0:0"),
    "blue-601.mp4": ((32, 64, 192), 640, 360, "2:4:0:0"),
    "blue-709.mp4": ((32, 64, 192), 1280, 720, "2:3:5:1"),
    "blue-709-full.mp4": ((32, 64, 192), 1280, 720, "1:3:5:1"),
}
COLOUR_TOLERANCE = 5
# Files as ffmpeg writes them (tests/media/make-ffmpeg-media): 75 % grey with a 75 % green box over the middle
# half, and the picture's size as shown. Full range that names no matrix read as limited shows grey at 202; BT.709
# weights on the turned SD clip's BT.601 data green at 159.
FIELD_CLIPS = {
    "colour-full.mp4": (640, 360),
    "colour-turned.mp4": (360, 640),
    "colour-10bit-709.mkv": (640, 360),
}
GREY, GREEN = (191, 191, 191), (0, 191, 0)
FIELD_TOLERANCE = 4


def launch(*pipeline):
    subprocess.run(["gst-launch-1.0", "-q", *" ".join(pipeline).split()], check=True, stdout=subprocess.DEVNULL)


def solid(colour, width, height, frames=25):
    return (f"videotestsrc num-buffers={frames} pattern=solid-color foreground-color=0xFF{colour[0]:02X}"
            f"{colour[1]:02X}{colour[2]:02X} ! video/x-raw,width={width},height={height},framerate=25/1")


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-e2e-mirror-")
    encode = "videoconvert ! vp8enc deadline=1 ! webmmux ! filesink location="
    launch(solid(RED, 320, 240), "!", encode + media("red-4x3.webm"))
    launch(solid(GREEN, 321, 241), "!", encode + media("green-321x241.webm"))
    launch("videotestsrc num-buffers=25 pattern=smpte ! video/x-raw,width=320,height=240,framerate=25/1 !",
           encode + media("smpte.webm"))
    # The second size plays for 2 s: a loaded machine's decoder drops late frames after a slow start, and 15 of
    # them were once all dropped, so the stream ended on its first size.
    launch("concat name=c ! videoconvert ! vp8enc deadline=1 ! matroskamux ! filesink location=" +
           media("red-then-blue.mkv"), solid(RED, 160, 120, 15), "! c.", solid(BLUE, 240, 180, 50), "! c.")
    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "media", "make-ffmpeg-media"),
                    MEDIA], check=True)
    for name, (colour, width, height, colorimetry) in COLOUR_CLIPS.items():
        # From RGB through videoconvert, which honours the range (videotestsrc's own YUV does not).
        launch(solid(colour, width, height, 250).replace("video/x-raw,", "video/x-raw,format=BGRx,"),
               f"! videoconvert ! video/x-raw,format=I420,colorimetry={colorimetry} !",
               "x264enc speed-preset=ultrafast ! h264parse ! mp4mux ! filesink location=" + media(name))


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def media(name):
    return os.path.join(MEDIA, name)


class Mirror(E2ETestCase):
    def setUp(self):
        self.desktop = self.start_desktop(monitors=TWO_MONITORS)
        self.player = Player(self.desktop)

    # ---- as a user ----

    def open_and_play(self, path):
        self.player.open_and_play(path)

    def mirror_picture(self):
        x, y, w, h = self.desktop.client_geometry(self.player.mirror)
        return self.desktop.screenshot().crop(x, y, w, h)

    def wait_mirror(self, colour, timeout=10, message="the mirror does not show the frame over its whole area"):
        """Waits until the whole client area is the colour (a bar or an unpainted band would fail it)."""
        return self.desktop.wait_until(
            lambda: (lambda image: image if image.fraction_close(None, colour, TOLERANCE) == 1.0 else None)(
                self.mirror_picture()), timeout, message)

    def resize_mirror(self, width, height):
        self.desktop.xdotool("windowsize", self.player.mirror, width, height)
        self.desktop.wait_until(lambda: self.desktop.client_geometry(self.player.mirror)[2:] == (width, height),
                                message=f"the mirror window did not become {width}x{height}")

    def assert_no_exception(self):
        self.assertEqual(self.player.dialogs("exception"), [], "no command complained")

    # ---- the tests ----

    def test_black_before_the_first_video_then_the_frame_stretched_without_bars(self):
        self.assertTrue(self.mirror_picture().is_uniform(None, BLACK), "before any video the mirror is black")
        self.resize_mirror(900, 300)  # 3:1, far wider than the video's 4:3
        self.assertTrue(self.mirror_picture().is_uniform(None, BLACK))
        self.open_and_play(media("red-4x3.webm"))
        self.wait_mirror(RED)
        self.assert_no_exception()

    def test_the_picture_is_upright_and_in_its_own_order_left_to_right(self):
        self.open_and_play(media("smpte.webm"))
        image = self.desktop.wait_until(lambda: (lambda i: i if i.mean_colour((0, 0, 8, 8))[0] > 150 else None)(
            self.mirror_picture()), message="the mirror does not show the bars")
        w, h = image.width, image.height
        bar = w / 7
        # The top two thirds: grey, yellow, cyan, green, magenta, red, blue, from the left.
        expected = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0),
                    (0, 0, 255)]
        for index, colour in enumerate(expected):
            rect = (int(bar * index + bar / 4), h // 10, int(bar / 2), h // 3)
            mean = image.mean_colour(rect)
            self.assertTrue(all(abs(m - c) <= 40 for m, c in zip(mean, colour)),
                            f"bar {index} is {mean}, not {colour}: the picture is flipped or out of order")
        # The bottom left is the pattern's dark blue block, never the white bar above it.
        red, green, _ = image.mean_colour((int(bar / 4), h - h // 12, int(bar / 2), h // 20))
        self.assertLess(max(red, green), 80, "the bottom row of the picture is not at the bottom")

    def test_both_windows_show_the_encoded_colour_in_each_matrix_and_range(self):
        def centres():
            shot = self.desktop.screenshot()
            means = []
            for window in (self.player.main, self.player.mirror):
                x, y, w, h = self.desktop.client_geometry(window)
                means.append(shot.crop(x + w // 2 - 8, y + h // 2 - 8, 16, 16).mean_colour())
            return means

        for name, (colour, _, _, _) in COLOUR_CLIPS.items():
            with self.subTest(clip=name):
                self.open_and_play(media(name))
                seen = []

                def shows_the_colour():
                    seen[:] = centres()
                    return all(abs(m - c) <= COLOUR_TOLERANCE for mean in seen for m, c in zip(mean, colour))

                wait_until(shows_the_colour, 10, f"{name}: the windows do not show {colour}",
                           details=lambda: f"main and mirror centres {seen}")
        self.assert_no_exception()

    def test_both_windows_show_grey_and_green_from_files_made_by_ffmpeg(self):
        def fields(shown):
            """Grey an eighth in from the left and green in the middle of the picture, in the main window
            (letterboxed) and in the mirror (stretched)."""
            shot = self.desktop.screenshot()
            means = []
            for window in (self.player.main, self.player.mirror):
                x, y, w, h = self.desktop.client_geometry(window)
                if window == self.player.main:
                    left, top, right, bottom = letterbox(w, h, *shown)
                    x, y, w, h = x + left, y + top, right - left, bottom - top
                for at_x in (w // 8, w // 2):
                    means.append(shot.crop(x + at_x - 4, y + h // 2 - 4, 8, 8).mean_colour())
            return means

        for name, shown in FIELD_CLIPS.items():
            with self.subTest(clip=name):
                self.open_and_play(media(name))
                seen = []

                def shows_the_fields():
                    seen[:] = fields(shown)
                    return all(abs(m - c) <= FIELD_TOLERANCE for mean, colour in zip(seen, (GREY, GREEN) * 2)
                               for m, c in zip(mean, colour))

                wait_until(shows_the_fields, 10, f"{name}: the windows do not show {GREY} and {GREEN}",
                           details=lambda: f"main grey, green, mirror grey, green: {seen}")
        self.assert_no_exception()

    def test_the_last_frame_stays_after_the_end_of_the_stream_stop_and_pause(self):
        ended = self.player.count("engine event 1")
        self.open_and_play(media("green-321x241.webm"))
        self.wait_mirror(GREEN)
        self.player.wait_trace("engine event 1", ended + 1)  # the end of the stream
        self.wait_mirror(GREEN, timeout=1, message="the last frame did not stay after the end of the stream")
        self.player.choose("Stop")
        self.player.wait_trace("graph stopped")
        self.wait_mirror(GREEN, timeout=1, message="the last frame did not stay after Stop")
        self.player.choose("Pausa")
        self.player.wait_trace("graph paused")
        self.wait_mirror(GREEN, timeout=1, message="the last frame did not stay after Pausa")
        self.assert_no_exception()

    def test_a_resized_mirror_redraws_the_picture_at_once_stretched(self):
        ended = self.player.count("engine event 1")
        self.open_and_play(media("green-321x241.webm"))
        self.wait_mirror(GREEN)
        # No more frames: whatever shows after the resize comes from the stored picture.
        self.player.wait_trace("engine event 1", ended + 1)
        for width, height in ((1000, 250), (300, 600)):
            self.resize_mirror(width, height)
            self.wait_mirror(GREEN, timeout=3, message=f"the mirror did not redraw at {width}x{height}")

    def test_a_maximised_mirror_fills_monitor_1_with_the_picture_and_follows_a_restore(self):
        self.open_and_play(media("green-321x241.webm"))
        self.wait_mirror(GREEN)
        mirror = self.player.mirror
        before = self.desktop.client_geometry(mirror)
        self.desktop.set_maximized(mirror, True)
        self.desktop.wait_until(lambda: self.desktop.frame_geometry(mirror) == (1920, 0, 1280, 1024),
                                message="the maximised mirror does not cover monitor 1")

        def client_and_frame():
            # The client area and the frame's extents are two reads: openbox may set one a moment after the other.
            x, y, w, h = self.desktop.client_geometry(mirror)
            extents = self.desktop.frame_extents(mirror)
            return (x - extents[0], y - extents[2], w + extents[0] + extents[1], h + extents[2] + extents[3])

        self.desktop.wait_until(lambda: client_and_frame() == (1920, 0, 1280, 1024),
                                message="the client area is not monitor 1 less the frame")
        self.wait_mirror(GREEN, timeout=3, message="the picture does not fill the maximised mirror")
        self.desktop.set_maximized(mirror, False)
        self.desktop.wait_until(lambda: self.desktop.client_geometry(mirror) == before,
                                message="the restored mirror is not back where it was")
        self.wait_mirror(GREEN, timeout=3, message="the picture does not follow the restore")

    def test_a_hidden_mirror_still_takes_frames_and_playback_goes_on(self):
        self.open_and_play(media("red-4x3.webm"))
        self.wait_mirror(RED)
        self.desktop.close(self.player.mirror)
        self.desktop.wait_until(lambda: not self.desktop.is_visible(self.player.mirror),
                                message="the close box did not hide the mirror window")
        ended = self.player.count("engine event 1")
        self.open_and_play(media("green-321x241.webm"))
        self.player.wait_trace("engine event 1", ended + 1)  # played to its end with the mirror hidden
        self.assertTrue(self.player.app.running())
        self.assert_no_exception()

    def test_a_frame_size_change_mid_stream_still_fills_the_window(self):
        self.resize_mirror(800, 300)
        self.open_and_play(media("red-then-blue.mkv"))
        self.wait_mirror(BLUE, message="after the size change the picture does not fill the mirror")
        self.assert_no_exception()


if __name__ == "__main__":
    import unittest

    unittest.main()
