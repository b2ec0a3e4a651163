"""Checks the end-to-end harness itself against standard X clients (xmessage, xev), before any test of the
player relies on it."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Desktop, E2ETestCase, Image, parse_ppm, wait_until  # noqa: E402

TWO_MONITORS = [(1920, 1080, 0, 0), (1280, 1024, 1920, 0)]
RED = (255, 0, 0)


def typed_text(xev_output):
    """The text that xev's key presses produced, decoded from the bytes it prints for each press."""
    presses = re.findall(r"KeyPress event.*?XLookupString gives (\d+) bytes: (?:\(([0-9a-f ]+)\))?", xev_output,
                         re.S)
    return b"".join(bytes.fromhex(hex_bytes) for count, hex_bytes in presses if int(count)).decode()


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie is dead for our purposes; its parent (init or us) reaps it.
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class DesktopTest(E2ETestCase):
    def test_monitors_are_listed_as_made_and_can_be_plugged_in_and_out(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS, screen_size=(3200, 2104))
        self.assertEqual([m[:5] for m in desktop.monitors()],
                         [("M0", 1920, 1080, 0, 0), ("M1", 1280, 1024, 1920, 0)])
        self.assertEqual((desktop.screenshot().width, desktop.screenshot().height), (3200, 2104))
        name = desktop.add_monitor(1024, 768, 0, 1080)
        self.assertEqual([m[0] for m in desktop.monitors()], ["M0", "M1", name])
        desktop.remove_monitor("M1")
        self.assertEqual([m[:5] for m in desktop.monitors()], [("M0", 1920, 1080, 0, 0), (name, 1024, 768, 0, 1080)])

    def test_rejects_a_monitor_at_negative_coordinates(self):
        with self.assertRaises(ValueError):
            Desktop(monitors=[(1920, 1080, 0, 0), (1280, 1024, -1280, 0)])

    def test_environment_points_programs_at_the_private_display(self):
        desktop = self.start_desktop()
        self.assertRegex(desktop.display, r"^:\d+$")
        self.assertEqual(desktop.env["DISPLAY"], desktop.display)
        self.assertEqual(desktop.env["QT_QPA_PLATFORM"], "xcb")
        self.assertNotIn("WAYLAND_DISPLAY", desktop.env)
        self.assertEqual(os.stat(desktop.env["XDG_RUNTIME_DIR"]).st_mode & 0o777, 0o700)
        app = desktop.launch(["sh", "-c", 'echo "$DISPLAY"; echo oops >&2'])
        self.assertEqual(app.wait_exit(5), 0)
        self.assertEqual(app.stdout().strip(), desktop.display)
        self.assertIn("oops", app.output())

    def test_window_appears_with_its_frame_and_moves_when_dragged(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        desktop.launch(["xmessage", "-title", "Harness window", "hello"])
        window = desktop.wait_window("Harness window")
        self.assertIn((window, "Harness window", True), desktop.windows())
        self.assertEqual(desktop.wait_window(re.compile(r"Harness w\w+")), window)
        left, right, top, bottom = desktop.wait_until(lambda: desktop.frame_extents(window), 5, "no frame extents")
        self.assertGreater(top, left)  # a title bar
        fx, fy, fw, fh = desktop.frame_geometry(window)
        cx, cy, cw, ch = desktop.client_geometry(window)
        self.assertEqual((cx - fx, cy - fy, fw - cw, fh - ch), (left, top, left + right, top + bottom))

        # Onto the second monitor, as a user drags the title bar.
        self.assertEqual(desktop.move_window(window, 2100, 300)[:2], (2100, 300))
        self.assertEqual(desktop.frame_geometry(window), (2100, 300, fw, fh))
        self.assertEqual(desktop.client_geometry(window), (2100 + left, 300 + top, cw, ch))

    def test_screenshot_shows_a_window_in_its_colour_on_a_black_desktop(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        desktop.launch(["xmessage", "-bg", "#ff0000", "-fg", "#ff0000", "-xrm", "*borderColor: #ff0000", "-title",
                        "Red", "     "])
        window = desktop.wait_window("Red")
        x, y, w, h = desktop.client_geometry(window)
        image = desktop.screenshot()
        self.assertEqual((image.width, image.height), (3200, 1080))
        # Text and widget borders are red too, so the whole client area is.
        self.assertTrue(image.is_uniform((x, y, w, h), RED, 8))
        fx, fy, fw, fh = desktop.frame_geometry(window)
        self.assertLess(image.fraction_close((fx, fy, fw, y - fy), RED, 8), 0.1)  # the title bar
        self.assertTrue(image.is_uniform((1920, 0, 1280, 300), (0, 0, 0)))
        self.assertFalse(image.is_uniform((x - 30, y, 60, h), (0, 0, 0)))

    def test_click_and_key_reach_the_client(self):
        desktop = self.start_desktop()
        clicked = desktop.launch(["xmessage", "-buttons", "only:4", "-title", "Click me", "a message"])
        window = desktop.wait_window("Click me")
        x, y, w, h = desktop.client_geometry(window)
        desktop.click(x + 20, y + h - 16)  # the button sits at the bottom left
        self.assertEqual(clicked.wait_exit(5), 4)
        desktop.wait_gone("Click me")

        keyed = desktop.launch(["xmessage", "-buttons", "no:6,yes:5", "-default", "yes", "-title", "Key me", "ask"])
        window = desktop.wait_window("Key me")
        desktop.wait_until(lambda: desktop.active_window() == window, 5, "new window not focused")
        desktop.key("Return")
        self.assertEqual(keyed.wait_exit(5), 5)

    def test_typed_text_arrives_with_spaces_quotes_and_non_ascii(self):
        desktop = self.start_desktop()
        xev = desktop.launch(["xev", "-geometry", "200x200+50+50"])
        window = desktop.wait_window("Event Tester")
        desktop.wait_until(lambda: desktop.active_window() == window, 5, "xev not focused")
        text = 'it\'s a "test" é€ ß'
        desktop.type_text(text)
        desktop.wait_until(lambda: typed_text(xev.stdout()) == text, 5, "typed text not received")

    def test_polite_close_lets_the_client_end_by_itself(self):
        desktop = self.start_desktop()
        app = desktop.launch(["xmessage", "-title", "Close me", "bye"])
        window = desktop.wait_window("Close me")
        desktop.close(window)
        # xmessage answers WM_DELETE_WINDOW by exiting with 1; a destroyed window would leave it running.
        self.assertEqual(app.wait_exit(5), 1)
        desktop.wait_gone("Close me")
        self.assertEqual(desktop.find_windows("Close me", visible=False), [])

    def test_close_key_binding_closes_the_focused_window(self):
        desktop = self.start_desktop()
        app = desktop.launch(["xmessage", "-title", "Alt F4", "bye"])
        window = desktop.wait_window("Alt F4")
        desktop.wait_until(lambda: desktop.active_window() == window, 5, "not focused")
        desktop.key("alt+F4")
        self.assertEqual(app.wait_exit(5), 1)

    def test_minimize_restore_and_activate(self):
        desktop = self.start_desktop()
        desktop.launch(["xmessage", "-geometry", "+100+100", "-title", "First", "one"])
        first = desktop.wait_window("First")
        desktop.launch(["xmessage", "-geometry", "+500+100", "-title", "Second", "two"])
        second = desktop.wait_window("Second")
        desktop.wait_until(lambda: desktop.active_window() == second, 5, "newest window not active")
        desktop.activate(first)
        self.assertEqual(desktop.active_window(), first)

        desktop.minimize(first)
        self.assertIn("_NET_WM_STATE_HIDDEN", desktop.wm_state(first))
        self.assertIn((first, "First", False), desktop.windows())
        desktop.wait_gone("First")
        desktop.restore(first)
        self.assertNotIn("_NET_WM_STATE_HIDDEN", desktop.wm_state(first))
        self.assertEqual(desktop.wait_window("First"), first)

    def test_without_window_manager_there_is_no_frame_and_close_still_asks(self):
        desktop = self.start_desktop(window_manager=False)
        self.assertIsNone(desktop.openbox)
        app = desktop.launch(["xmessage", "-geometry", "+40+50", "-title", "Bare", "plain"])
        window = desktop.wait_window("Bare")
        # No decorations: the "frame" is the window itself, its own X border (xmessage has 1 px) included.
        fx, fy, fw, fh = desktop.frame_geometry(window)
        cx, cy, cw, ch = desktop.client_geometry(window)
        border = cx - fx
        self.assertIn(border, (0, 1))
        self.assertEqual((fx, fy, fw, fh), (40, 50, cw + 2 * border, ch + 2 * border))
        self.assertEqual(desktop.move_window(window, 300, 200)[:2], (300, 200))
        desktop.close(window)
        self.assertEqual(app.wait_exit(5), 1)

    def test_two_desktops_at_once_are_separate(self):
        with Desktop() as one, Desktop() as two:
            self.assertNotEqual(one.display, two.display)
            one.launch(["xmessage", "-title", "Only on one", "x"])
            one.wait_window("Only on one")
            self.assertEqual(two.find_windows("Only on one", visible=False), [])

    def test_everything_started_is_gone_after_exit_even_on_failure(self):
        with self.assertRaises(ZeroDivisionError):
            with Desktop() as desktop:
                desktop.launch(["xmessage", "-title", "Left over", "x"])
                desktop.wait_window("Left over")
                # A grandchild in the program's process group, as a wrapper script would leave.
                shell = desktop.launch(["sh", "-c", "sleep 600 & echo $!; wait"])
                grandchild = int(wait_until(lambda: shell.stdout().strip(), 5, "no grandchild pid"))
                pids = desktop.pids() + [grandchild]
                folder = desktop._folder
                self.assertTrue(all(alive(pid) for pid in pids))
                1 / 0
        self.assertEqual([pid for pid in pids if alive(pid)], [])
        self.assertFalse(os.path.exists(folder))

    def test_waits_fail_with_the_last_value_and_the_window_list(self):
        desktop = self.start_desktop()
        desktop.launch(["xmessage", "-title", "Present", "x"])
        desktop.wait_window("Present")
        with self.assertRaises(AssertionError) as raised:
            desktop.wait_window("Absent", timeout=0.05)
        self.assertIn("'Absent'", str(raised.exception))
        self.assertIn("'Present'", str(raised.exception))
        app = desktop.launch(["sleep", "600"])
        with self.assertRaises(AssertionError):
            app.wait_exit(0.05)
        self.assertTrue(app.running())
        app.kill()
        self.assertFalse(app.running())


class ArtifactsTest(unittest.TestCase):
    def test_a_failing_test_keeps_a_screenshot_the_window_list_and_program_output(self):
        class Failing(E2ETestCase):
            def test_fails(self):
                desktop = self.start_desktop()
                desktop.launch(["sh", "-c", "echo program-said-this; exec xmessage -title Kept x"])
                desktop.wait_window("Kept")
                self.fail("on purpose")

        with tempfile.TemporaryDirectory() as root:
            previous = os.environ.get("BIVORA_E2E_ARTIFACTS")
            os.environ["BIVORA_E2E_ARTIFACTS"] = root
            try:
                result = unittest.TestResult()
                with open(os.devnull, "w") as quiet:
                    stderr, sys.stderr = sys.stderr, quiet
                    try:
                        Failing("test_fails").run(result)
                    finally:
                        sys.stderr = stderr
            finally:
                if previous is None:
                    del os.environ["BIVORA_E2E_ARTIFACTS"]
                else:
                    os.environ["BIVORA_E2E_ARTIFACTS"] = previous
            self.assertEqual(len(result.failures), 1)
            [folder] = os.listdir(root)
            self.assertIn("test_fails", folder)
            files = os.listdir(os.path.join(root, folder))
            self.assertIn("screen.png", files)
            with open(os.path.join(root, folder, "desktop.txt")) as file:
                self.assertIn("'Kept'", file.read())
            outputs = [name for name in files if name.endswith(".stdout")]
            self.assertEqual(len(outputs), 1)
            with open(os.path.join(root, folder, outputs[0])) as file:
                self.assertIn("program-said-this", file.read())

    def test_a_passing_test_keeps_nothing(self):
        class Passing(E2ETestCase):
            def test_passes(self):
                self.start_desktop()

        with tempfile.TemporaryDirectory() as root:
            previous = os.environ.get("BIVORA_E2E_ARTIFACTS")
            os.environ["BIVORA_E2E_ARTIFACTS"] = root
            try:
                result = unittest.TestResult()
                Passing("test_passes").run(result)
            finally:
                if previous is None:
                    del os.environ["BIVORA_E2E_ARTIFACTS"]
                else:
                    os.environ["BIVORA_E2E_ARTIFACTS"] = previous
            self.assertTrue(result.wasSuccessful(), result.errors + result.failures)
            self.assertEqual(os.listdir(root), [])


class ImageTest(unittest.TestCase):
    def image(self):
        # 4x3: a red top row, a dark second row with one white pixel, a white bottom row.
        rows = [[RED] * 4, [(10, 10, 10), (10, 10, 10), (255, 255, 255), (10, 10, 10)], [(255, 255, 255)] * 4]
        return Image(4, 3, bytes(c for row in rows for pixel in row for c in pixel))

    def test_parses_8_and_16_bit_ppm_with_comments(self):
        image = parse_ppm(b"P6\n# made by hand\n2 1\n255\n" + bytes([1, 2, 3, 4, 5, 6]))
        self.assertEqual((image.width, image.height, image.pixel(1, 0)), (2, 1, (4, 5, 6)))
        deep = parse_ppm(b"P6 1 1 65535\n" + bytes([0xAB, 0x01, 0xCD, 0x02, 0xEF, 0x03]))
        self.assertEqual(deep.pixel(0, 0), (0xAB, 0xCD, 0xEF))
        with self.assertRaises(ValueError):
            parse_ppm(b"P6 2 2 255\n" + bytes(5))

    def test_measures_colours_in_rectangles(self):
        image = self.image()
        self.assertTrue(image.is_uniform((0, 0, 4, 1), RED))
        self.assertFalse(image.is_uniform((0, 0, 4, 2), RED))
        self.assertTrue(image.is_uniform((0, 0, 4, 1), (250, 5, 5), tolerance=5))
        self.assertFalse(image.is_uniform((0, 0, 4, 1), (250, 5, 5), tolerance=4))
        self.assertEqual(image.count_close(None, (255, 255, 255)), 5)
        self.assertAlmostEqual(image.fraction_close((0, 1, 4, 2), (255, 255, 255)), 5 / 8)
        self.assertEqual(image.crop(2, 1, 2, 2).pixel(0, 0), (255, 255, 255))
        self.assertEqual(image.crop(2, 1, 2, 2).pixel(1, 1), (255, 255, 255))
        with self.assertRaises(ValueError):
            image.crop(3, 0, 2, 1)
        with self.assertRaises(IndexError):
            image.pixel(4, 0)

    def test_counts_dark_rows_as_text_lines(self):
        image = self.image()
        self.assertEqual(image.dark_rows(), [1])
        self.assertEqual(image.text_lines(), 1)
        rows = [(0, 0, 0), (0, 0, 0), (255, 255, 255), (255, 255, 255), (255, 255, 255), (0, 0, 0)]
        lines = Image(1, 6, bytes(c for pixel in rows for c in pixel))
        self.assertEqual(lines.text_lines(), 2)
        self.assertEqual(lines.text_lines(min_gap=3), 2)
        self.assertEqual(lines.text_lines(min_gap=4), 1)

    def test_saves_a_png_that_decodes_to_the_same_pixels(self):
        image = self.image()
        with tempfile.TemporaryDirectory() as folder:
            path = image.save_png(os.path.join(folder, "shot.png"))
            with open(path, "rb") as file:
                data = file.read()
            # identify reads it back if ImageMagick is there; the byte check below stands on its own.
            identify = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True)
            if identify.returncode == 0:
                self.assertEqual(identify.stdout.decode(), "4 3")
        self.assertTrue(data.startswith(b"\x89PNG\r\n\x1a\n"))
        start = data.index(b"IDAT") + 4
        length = int.from_bytes(data[start - 8:start - 4], "big")
        raw = zlib.decompress(data[start:start + length])
        self.assertEqual(b"".join(raw[r * 13 + 1:(r + 1) * 13] for r in range(3)), image.pixels)


if __name__ == "__main__":
    unittest.main()
