"""The main window's picture as a user sees it: letterbox bars, transport, sound only, the menu, the
stretched fallback, and the screen saver held off while a video plays."""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase, wait_until  # noqa: E402
from player import MAIN_TITLE, MIRROR_TITLE, TWO_MONITORS, Player, player_binary  # noqa: E402

MEDIA = None
BRIGHT = (255, 255, 255)
BLACK = (0, 0, 0)
ORANGE = (255, 128, 0)
TOLERANCE = 24  # lossy coding and scaling of a flat white picture

# name: (width, height) of the frame; square pixels, so the aspect ratio is the frame's.
VIDEOS = {"wide.mp4": (320, 180), "standard.mp4": (320, 240), "square.mp4": (240, 240), "band.mp4": (400, 100)}


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-e2e-surface-")
    for name, (width, height) in VIDEOS.items():
        subprocess.run(
            ["gst-launch-1.0", "-q", "videotestsrc", "pattern=white", "num-buffers=900", "!",
             f"video/x-raw,width={width},height={height},framerate=30/1,format=I420", "!",
             "x264enc", "speed-preset=ultrafast", "key-int-max=30", "!", "mp4mux", "!",
             "filesink", f"location={os.path.join(MEDIA, name)}"], check=True)
    subprocess.run(
        ["gst-launch-1.0", "-q", "videotestsrc", "pattern=solid-color", "foreground-color=0xffff8000",
         "num-buffers=900", "!", "video/x-raw,width=320,height=180,framerate=30/1,format=I420", "!",
         "x264enc", "speed-preset=ultrafast", "key-int-max=30", "!", "mp4mux", "!",
         "filesink", f"location={os.path.join(MEDIA, 'orange.mp4')}"], check=True)
    # A picture that shows where it is cut: its left third white, the rest orange; 30 s, and 1 s to see its end.
    for name, frames in [("thirds.mp4", 900), ("thirds-short.mp4", 30)]:
        subprocess.run(
            ["gst-launch-1.0", "-q", "compositor", "name=mix", "!",
             "video/x-raw,width=320,height=180,framerate=30/1,format=I420", "!",
             "x264enc", "speed-preset=ultrafast", "key-int-max=30", "!", "mp4mux", "!",
             "filesink", f"location={os.path.join(MEDIA, name)}",
             "videotestsrc", "pattern=solid-color", "foreground-color=0xffff8000", f"num-buffers={frames}", "!",
             "video/x-raw,width=320,height=180,framerate=30/1", "!", "mix.",
             "videotestsrc", "pattern=white", f"num-buffers={frames}", "!",
             "video/x-raw,width=106,height=180,framerate=30/1", "!", "mix."], check=True)
    subprocess.run(
        ["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=800", "!", "audioconvert", "!", "vorbisenc", "!",
         "oggmux", "!", "filesink", f"location={os.path.join(MEDIA, 'sound.ogg')}"], check=True)


    # A white film with a subtitle track, and a white landscape clip that its track matrix turns upright
    # to portrait (mp4mux writes no orientation: the matrix a, b, c, d becomes 0, 1, -1, 0). matroskamux marks
    # the track default, so it is drawn: its one line comes late, and the picture must not wait for it.
    srt = os.path.join(MEDIA, "subtitles.srt")
    with open(srt, "w") as out:
        out.write("1\n00:00:15,000 --> 00:00:20,000\nUna riga di testo\n")
    subprocess.run(
        ["gst-launch-1.0", "-q", "videotestsrc", "pattern=white", "num-buffers=900", "!",
         "video/x-raw,width=320,height=180,framerate=30/1,format=I420", "!",
         "x264enc", "speed-preset=ultrafast", "key-int-max=30", "!", "h264parse", "!", "matroskamux", "name=mux", "!",
         "filesink", f"location={os.path.join(MEDIA, 'subtitled.mkv')}",
         "filesrc", f"location={srt}", "!", "subparse", "!", "mux."], check=True)
    with open(os.path.join(MEDIA, "wide.mp4"), "rb") as source:
        data = source.read()
    turned = re.sub(rb"(tkhd.{40})\x00\x01\x00\x00\x00{12}\x00\x01\x00\x00",
                    lambda m: m.group(1) + bytes.fromhex("00000000 00010000 00000000 ffff0000 00000000"),
                    data, count=1, flags=re.S)
    assert turned != data, "no track matrix to turn"
    with open(os.path.join(MEDIA, "portrait.mp4"), "wb") as out:
        out.write(turned)


    # GStreamer has no GIF encoder on Debian 12: ImageMagick (the harness's screenshot tool) makes one.
    subprocess.run(["convert", "-size", "320x240", "-delay", "10", "xc:red", "xc:lime", "xc:blue", "-loop", "0",
                    os.path.join(MEDIA, "animated.gif")], check=True)


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def mul_div(number, numerator, denominator):
    """Rounded to nearest, halves away from zero, from the exact product."""
    product = number * numerator
    quotient = (abs(product) + abs(denominator) // 2) // abs(denominator)
    return -quotient if (product < 0) != (denominator < 0) else quotient


def letterbox(width, height, x, y):
    """The video rectangle (left, top, right, bottom) for a client area and a picture aspect ratio."""
    if height * x > width * y:
        w, h = width, mul_div(y, width, x)
    else:
        w, h = mul_div(x, height, y), height
    left, top = (width - w) // 2, (height - h) // 2
    return left, top, left + w, top + h


class SurfaceDriver(E2ETestCase):
    def start_player(self, env=None):
        self.desktop = self.start_desktop(monitors=TWO_MONITORS)
        # GStreamer's warnings go to the program's stderr, which a failed test keeps.
        self.player = Player(self.desktop, env=dict({"GST_DEBUG": "2"}, **(env or {})))
        return self.player

    def open_and_play(self, name):
        self.player.open_and_play(os.path.join(MEDIA, name))

    def command(self, name, trace, count):
        self.player.choose(name)
        self.player.wait_trace(trace, count)

    def client(self):
        """The surface as it is on screen: its screenshot and its size."""
        x, y, w, h = self.desktop.client_geometry(self.player.main)
        return self.desktop.screenshot().crop(x, y, w, h), w, h

    def bars_wrong(self, aspect, colour=BRIGHT):
        """None when the surface shows exactly the bars the rule gives; else what is wrong."""
        shot, w, h = self.client()
        left, top, right, bottom = letterbox(w, h, *aspect)
        picture = (left, top, right - left, bottom - top)
        bars = [(0, 0, w, top), (0, bottom, w, h - bottom), (0, top, left, bottom - top),
                (right, top, w - right, bottom - top)]
        for bar in bars:
            if bar[2] > 0 and bar[3] > 0 and not shot.is_uniform(bar, BLACK, TOLERANCE):
                return f"bar {bar} of {w}x{h} is not black: {shot.mean_colour(bar)}"
        if not shot.is_uniform(picture, colour, TOLERANCE):
            return f"picture {picture} of {w}x{h} is not all {colour}: {shot.mean_colour(picture)}"
        return None

    def thirds_wrong(self):
        """None when the surface shows the thirds picture whole in its 16:9 rectangle between black bars."""
        shot, w, h = self.client()
        left, top, right, bottom = letterbox(w, h, 16, 9)
        seam = left + (right - left) // 3
        margin = 4  # scaling and chroma blur the edges
        regions = [((0, 0, w, top), BLACK), ((0, bottom, w, h - bottom), BLACK),
                   ((0, top, left, bottom - top), BLACK), ((right, top, w - right, bottom - top), BLACK),
                   ((left + margin, top + margin, seam - left - 2 * margin, bottom - top - 2 * margin), BRIGHT),
                   ((seam + margin, top + margin, right - seam - 2 * margin, bottom - top - 2 * margin), ORANGE)]
        for region, colour in regions:
            if region[2] > 0 and region[3] > 0 and not shot.is_uniform(region, colour, TOLERANCE):
                return f"{region} of {w}x{h} is not all {colour}: {shot.mean_colour(region)}"
        return None

    def wait_bars(self, aspect, timeout=10, colour=BRIGHT):
        wait_until(lambda: self.bars_wrong(aspect, colour) is None, timeout, f"wrong letterbox for {aspect}",
                   details=lambda: str(self.bars_wrong(aspect, colour)))

    def wait_surface(self, colour, timeout=10):
        def wrong():
            shot, w, h = self.client()
            return None if shot.is_uniform(None, colour, TOLERANCE) else shot.mean_colour()
        wait_until(lambda: wrong() is None, timeout, f"the surface is not uniformly {colour}",
                   details=lambda: f"mean colour {wrong()}")

    def viewable_children(self, window):
        """The X windows inside a window that are mapped and viewable (the renderer's, when shown)."""
        tree = self.desktop._run(["xwininfo", "-tree", "-id", str(window)]).stdout.decode()
        ids = re.findall(r"^\s+(0x[0-9a-f]+) ", tree, flags=re.M)
        return [child for child in ids
                if "IsViewable" in self.desktop._run(["xwininfo", "-id", child], check=False).stdout.decode()]


class Surface(SurfaceDriver):
    def test_bars_follow_the_aspect_ratio_and_the_window_size(self):
        player = self.start_player()
        self.wait_surface(BLACK)  # nothing opened yet
        for name, aspect in [("wide.mp4", (16, 9)), ("standard.mp4", (4, 3)), ("square.mp4", (1, 1))]:
            with self.subTest(video=name):
                self.open_and_play(name)
                self.wait_bars(aspect)
        # Resizing during playback moves the bars at once: portrait, then landscape again.
        for size in [(300, 500), (900, 300)]:
            with self.subTest(size=size):
                self.desktop.xdotool("windowsize", str(player.main), *map(str, size))
                self.desktop.wait_until(lambda: self.desktop.client_geometry(player.main)[2:] == size,
                                        message=f"the window did not take the size {size}")
                self.wait_bars((1, 1))

    def test_stop_blacks_the_surface_play_restores_it_and_pause_keeps_it(self):
        player = self.start_player()
        self.open_and_play("wide.mp4")
        player.wait_trace("graph running")
        self.wait_bars((16, 9))
        self.command("Stop", "graph stopped", 1)
        self.wait_surface(BLACK)
        self.command("Play", "graph running", 2)
        self.wait_bars((16, 9))
        self.command("Pausa", "graph paused", 1)
        self.wait_bars((16, 9))
        time.sleep(0.5)  # the still picture stays
        self.assertIsNone(self.bars_wrong((16, 9)))

    def test_a_still_picture_is_drawn_again_at_each_new_size(self):
        player = self.start_player()
        for still, name in [("paused", "thirds.mp4"), ("ended", "thirds-short.mp4")]:
            with self.subTest(still=still):
                self.open_and_play(name)
                ended = player.count("engine event 1")
                if still == "paused":
                    self.command("Pausa", "graph paused", 1)
                else:
                    player.wait_trace("engine event 1", ended + 1)  # the end of the stream
                # Grown, then shrunk below the first size: never the old picture centred in black, nor a cut of it.
                for size in [(1000, 700), (400, 300), (700, 260)]:
                    self.desktop.xdotool("windowsize", str(player.main), *map(str, size))
                    self.desktop.wait_until(lambda: self.desktop.client_geometry(player.main)[2:] == size,
                                            message=f"the window did not take the size {size}")
                    wait_until(lambda: self.thirds_wrong() is None, 10, f"the {still} picture at {size}",
                               details=lambda: str(self.thirds_wrong()))
                if still == "paused":
                    # Playing on from there, the frames come at the size the still picture took.
                    self.command("Play", "graph running", player.count("graph running") + 1)
                    wait_until(lambda: self.thirds_wrong() is None, 10, f"played frames at {size}",
                               details=lambda: str(self.thirds_wrong()))

    def test_the_player_learns_the_display_gl_without_loading_it(self):
        # The probe beside the binary names the software GL of Xvfb ...
        probe = os.path.join(os.path.dirname(player_binary()), "bivora-gl-probe")
        player = self.start_player()
        named = subprocess.run([probe], env=dict(self.desktop.env, QT_QPA_PLATFORM="xcb"), capture_output=True,
                               text=True, timeout=30)
        self.assertIn("llvmpipe", named.stdout)
        # ... and the player, playing on the X11 output that this makes it choose, holds no GL driver.
        self.open_and_play("wide.mp4")
        player.wait_trace("graph running")
        self.wait_bars((16, 9))
        with open(f"/proc/{player.app.pid}/maps") as maps:
            loaded = {line.split()[-1] for line in maps if "/" in line}
        drivers = sorted(path for path in loaded if any(
            name in os.path.basename(path) for name in ("_dri.so", "libGLX_mesa", "libEGL_mesa", "libLLVM", "libgallium")))
        self.assertEqual(drivers, [])

    def test_sound_only_leaves_the_surface_black(self):
        player = self.start_player()
        self.open_and_play("sound.ogg")
        player.wait_trace("graph running")
        time.sleep(0.5)  # time for a wrongly shown renderer window to appear
        self.wait_surface(BLACK)
        # No renderer window over the surface: mapped and never painted, it would keep whatever was
        # on the screen there (the confirmation box).
        self.assertEqual(self.viewable_children(player.main), [])
        # The check sees the renderer's window when there is a picture.
        self.open_and_play("wide.mp4")
        self.wait_bars((16, 9))
        self.assertNotEqual(self.viewable_children(player.main), [])

    def test_a_film_with_subtitles_plays_in_both_windows(self):
        player = self.start_player()
        self.open_and_play("subtitled.mkv")
        player.wait_trace("graph running")
        self.wait_bars((16, 9))

        def mirror_wrong():
            x, y, w, h = self.desktop.client_geometry(player.mirror)
            shot = self.desktop.screenshot().crop(x, y, w, h)
            return None if shot.is_uniform(None, BRIGHT, TOLERANCE) else shot.mean_colour()
        wait_until(lambda: mirror_wrong() is None, 10, "the mirror does not show the film",
                   details=lambda: f"mean colour {mirror_wrong()}")

    def test_an_animated_gif_shows_its_first_picture(self):
        player = self.start_player()
        self.open_and_play("animated.gif")
        player.wait_trace("graph running")
        self.wait_bars((4, 3), colour=(255, 0, 0))
        # The picture stays once the file has ended: another command still gets its answer.
        self.command("Pausa", "graph paused", 1)
        self.wait_bars((4, 3), colour=(255, 0, 0))

    def test_a_turned_clip_shows_upright_in_portrait_with_bars_at_the_sides(self):
        player = self.start_player()
        self.open_and_play("portrait.mp4")
        player.wait_trace("graph running")
        self.wait_bars((9, 16))

    def test_a_right_click_on_the_picture_opens_the_menu(self):
        player = self.start_player()
        self.open_and_play("wide.mp4")
        player.wait_trace("graph running")
        self.wait_bars((16, 9))
        opened = player.count("menu opened")
        player.open_menu(player.main)  # the centre of the client area: on the picture
        self.assertEqual(player.count("menu opened"), opened + 1)
        self.desktop.key("Escape")

    def test_on_a_screen_scaled_by_one_and_a_half_the_bars_are_equal_in_device_pixels(self):
        # Qt rounds a child window's position and size each on its own: the logical rectangle centred
        # gave bars of 134 and 132 screen pixels around this 4:1 picture.
        self.desktop = self.start_desktop(monitors=TWO_MONITORS)
        self.player = Player(self.desktop, env={"QT_SCALE_FACTOR": "1.5"}, wait=False)
        self.player.main = self.desktop.wait_window(MAIN_TITLE, 15)
        self.player.mirror = self.desktop.wait_window(MIRROR_TITLE, 15)
        self.desktop.wait_until(lambda: self.desktop.active_window() == self.player.main,
                                message="the main window did not come up")
        self.open_and_play("band.mp4")

        def bars():
            shot, w, h = self.client()
            column = w // 2
            picture = [y for y in range(h) if shot.is_uniform((column, y, 1, 1), BRIGHT, TOLERANCE)]
            if not picture:
                return None
            top, bottom = picture[0], h - 1 - picture[-1]
            if not shot.is_uniform((0, 0, w, top), BLACK, TOLERANCE) or \
                    not shot.is_uniform((0, picture[-1] + 1, w, bottom), BLACK, TOLERANCE):
                return None
            return top, bottom, len(picture), w, h

        self.desktop.wait_until(lambda: bars() is not None, message="no picture between black bars")
        top, bottom, height, w, h = bars()
        self.assertLessEqual(abs(top - bottom), 1, f"bars {top} and {bottom} around {height} of {w}x{h}")
        self.assertLessEqual(abs(height - w / 4), 2, "the picture keeps its 4:1 shape")

    def test_without_the_overlay_stage_the_picture_fills_the_surface(self):
        player = self.start_player(env={"BIVORA_TEST_OVERLAY_FAULT": "output"})
        self.wait_surface(BLACK)
        self.open_and_play("wide.mp4")
        player.wait_trace("graph running")
        self.wait_surface(BRIGHT)
        # Still reachable: the right click on the stretched picture opens the menu.
        player.open_menu(player.main)
        self.desktop.key("Escape")

    def test_the_gl_output_letterboxes_alike_and_keeps_the_colours(self):
        # The layout's colour values change nothing, and colour off is not honoured: never a grey picture.
        player = self.start_player(env={"BIVORA_TEST_VIDEO_SINK": "gl"})
        self.open_and_play("orange.mp4")
        player.wait_trace("graph running")
        self.wait_bars((16, 9), colour=(255, 128, 0))


class WindowImage(SurfaceDriver):
    """Qt draws a window into an image of its whole client area (shared memory, on X11) and copies it to the
    screen; under the renderer's window none of it is seen, and while the picture covers all of the main window
    the window holds no such image. Wherever Qt paints again, the picture and the bars stay right."""

    COVERED = (640, 360)  # 16:9: wide.mp4 fills it

    def resize_main(self, size):
        self.desktop.xdotool("windowsize", str(self.player.main), *map(str, size))
        self.desktop.wait_until(lambda: self.desktop.client_geometry(self.player.main)[2:] == size,
                                message=f"the window did not take the size {size}")

    def start_covered(self):
        """The player with its main window at a 16:9 size, learning the kind of mapping that holds the window's
        image, then playing a picture that covers all of it, once the image has gone."""
        player = self.start_player()
        self.resize_main(self.COVERED)
        self.wait_surface(BLACK)
        # Before any file only Qt's images are there, the mirror's smaller than this.
        images = self.desktop.wait_until(lambda: self.images_by_size(), message="no image for the main window")
        kinds = {name for name, _ in images}
        self.assertEqual(len(kinds), 1, images)
        self.kind = kinds.pop()
        if self.kind.startswith("/SYSV"):
            self.skipTest("Qt's image is a System V segment like the renderer's: the two cannot be told apart")
        self.open_and_play("wide.mp4")
        self.wait_bars((16, 9))
        self.wait_image(False, "playing")
        return player

    def images_by_size(self, kind=None):
        """Shared mappings at least as large as the main window's client area (of the image's kind)."""
        _, _, w, h = self.desktop.client_geometry(self.player.main)
        return [(name, size) for name, size in self.player.shared_mappings()
                if size >= w * h * 4 and (kind is None or name == kind)]

    def wait_image(self, held, what):
        self.desktop.wait_until(lambda: bool(self.images_by_size(self.kind)) == held,
                                message=f"{what}: the main window {'holds no' if held else 'keeps its'} image; "
                                        f"{self.player.shared_mappings()}")

    def test_the_image_goes_while_the_picture_covers_the_window_and_comes_back_for_what_qt_paints(self):
        player = self.start_covered()
        time.sleep(1)  # nothing of the play brings it back
        self.assertEqual(self.images_by_size(self.kind), [])
        # A menu over the picture, closed: the picture is drawn again, the image stays away.
        player.open_menu(player.main)
        self.desktop.key("Escape")
        self.desktop.wait_until(lambda: not self.desktop.popups(), message="the menu did not close")
        self.wait_bars((16, 9))
        self.assertEqual(self.images_by_size(self.kind), [])
        # Stop hides the picture: Qt paints the black surface through a new image.
        self.command("Stop", "graph stopped", 1)
        self.wait_surface(BLACK)
        self.wait_image(True, "stopped")
        self.command("Play", "graph running", 2)
        self.wait_bars((16, 9))
        self.wait_image(False, "playing again")

    def test_resizing_and_restoring_keep_the_bars_and_the_image_only_where_bars_show(self):
        player = self.start_covered()
        for size, bars in [((960, 400), True), ((960, 540), False)]:
            with self.subTest(size=size):
                self.resize_main(size)
                self.wait_bars((16, 9))
                self.wait_image(bars, f"at {size}")
        self.desktop.minimize(player.main)
        self.desktop.restore(player.main)
        self.wait_bars((16, 9))
        self.wait_image(False, "restored")

    def test_the_renderer_window_taken_off_the_screen_uncovers_the_surface_not_an_old_frame(self):
        player = self.start_covered()
        # Unmapped behind the program's back, the X server asks the window itself for those pixels: Qt must
        # paint them whole, though it has no image left and nothing of it was marked out of date.
        renderer = self.viewable_children(player.main)
        self.assertEqual(len(renderer), 1, renderer)
        self.desktop.xdotool("windowunmap", renderer[0])
        self.wait_surface(BLACK)


class XScreenSaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("eventMask", ctypes.c_ulong)]


SCREEN_SAVER_ON = 1


def screen_saver_state(display_name):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xss = ctypes.CDLL(ctypes.util.find_library("Xss") or "libXss.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XScreenSaverInfo)]
    display = x11.XOpenDisplay(display_name.encode())
    try:
        info = XScreenSaverInfo()
        xss.XScreenSaverQueryInfo(display, x11.XDefaultRootWindow(display), ctypes.byref(info))
        return info.state
    finally:
        x11.XCloseDisplay(display)


class ScreenSaver(SurfaceDriver):
    TIMEOUT = 2  # seconds of idle before the X server's saver starts

    def saver_on(self):
        return screen_saver_state(self.desktop.display) == SCREEN_SAVER_ON

    def test_the_screen_saver_waits_while_a_video_plays_and_starts_after_stop(self):
        player = self.start_player(env={"DBUS_SESSION_BUS_ADDRESS": "disabled:"})
        subprocess.run(["xset", "s", str(self.TIMEOUT), "0"], env=self.desktop.env, check=True)
        self.open_and_play("wide.mp4")
        player.wait_trace("graph running")
        time.sleep(2.5 * self.TIMEOUT)  # idle, well past the timeout
        self.assertFalse(self.saver_on(), "the screen saver started during playback")
        self.command("Stop", "graph stopped", 1)
        self.desktop.wait_until(self.saver_on, 6 * self.TIMEOUT, "the screen saver did not start after Stop")


if __name__ == "__main__":
    unittest.main()
