"""The two-window shell as a user meets it: placement, the shared menu, About, the count, exit."""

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
from player import APP_TITLE, MAIN_TITLE, MIRROR_TITLE, TWO_MONITORS, Player, player_binary  # noqa: E402

BUILD = os.environ.get("BIVORA_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))

ONE_MONITOR_TEXT = ("Esiste solo un monitor nel sistema, tutte le finestre verranno visualizzate su quello "
                    "principale...")


def text_bands(image, rect):
    """[(first, last)] rows of each band of dark rows in rect: one per line of text."""
    bands = []
    for row in image.dark_rows(rect):
        if bands and row - bands[-1][1] <= 2:
            bands[-1][1] = row
        else:
            bands.append([row, row])
    return bands


def icon_sizes(items):
    """(width, height) of each picture in a _NET_WM_ICON value: width, height, then its pixels."""
    sizes = []
    while len(items) >= 2:
        width, height = items[0], items[1]
        sizes.append((width, height))
        items = items[2 + width * height:]
    return sorted(sizes)


def desktop_entry(path):
    with open(path, encoding="utf-8") as file:
        return dict(line.strip().split("=", 1) for line in file if "=" in line)


class Placement(E2ETestCase):
    def test_two_monitors_put_each_window_on_its_own(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        self.assertEqual(desktop.frame_geometry(player.main), (197, 107, 502, 319))
        desktop.wait_until(lambda: desktop.frame_geometry(player.mirror) == (1920, 229, 502, 319),
                           message="the mirror window's frame is not against monitor 1's left edge")
        self.assertEqual(player.count("handler FormShow"), 1)
        self.assertEqual(player.dialogs(), [], "two monitors need no box")
        desktop.wait_until(lambda: desktop.active_window() == player.main,
                           message="the main window comes up last, active")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", desktop.wm_state(player.mirror))
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", desktop.wm_state(player.main))
        entry = desktop_entry(os.path.join(BUILD, "app", "bivoramediaplayer.desktop"))
        for window in (player.main, player.mirror):
            icon = desktop.property(window, "_NET_WM_ICON")
            self.assertTrue(icon, "each window carries the program's icon")
            self.assertEqual(icon_sizes(icon[2]), [(size, size) for size in (16, 32, 48, 64, 128, 256)],
                             "the theme's square sizes, so a task switcher never squeezes the picture")
            # A dock matches the windows to the desktop entry by their class.
            _, _, wm_class = desktop.property(window, "WM_CLASS")
            self.assertEqual(wm_class.split(b"\0")[1].decode(), entry["StartupWMClass"])

    # Monitors as (width, height, x, y), monitor 0 first; where each window's frame must come to rest. The
    # X screen starts at the leftmost monitor, so "left of monitor 0" puts monitor 0 away from the origin.
    # Without a window manager there is no frame, and none is announced: the window is its own frame.
    LAYOUTS = [
        ("monitor 1 right of monitor 0", [(1920, 1080, 0, 0), (1280, 1024, 1920, 0)], (197, 107), (1920, 229), True),
        ("monitor 1 left of monitor 0", [(1920, 1080, 1280, 0), (1280, 1024, 0, 0)], (1280, 107), (436, 229), True),
        ("monitor 1 below monitor 0", [(1920, 1080, 0, 0), (1920, 1080, 0, 1080)], (197, 107), (436, 1080), True),
        ("monitor 0 below a narrow monitor 1", [(1920, 1080, 0, 600), (800, 600, 0, 0)], (197, 600), (298, 229), True),
        ("monitor 0 smaller than the window", [(400, 300, 300, 150), (1280, 1024, 700, 0)], (300, 150), (700, 229),
         True),
        ("no window manager", [(1920, 1080, 1280, 0), (1280, 1024, 0, 0)], (1280, 107), (436, 229), False),
    ]

    def test_each_frame_comes_up_where_the_fit_to_monitor_move_puts_it(self):
        for name, monitors, main_at, mirror_at, window_manager in self.LAYOUTS:
            with self.subTest(name):
                desktop = self.start_desktop(monitors=monitors, window_manager=window_manager)
                player = Player(desktop, wait=False)
                # Every place a frame is seen in from its first appearance: only the final one may show.
                seen = {MAIN_TITLE: set(), MIRROR_TITLE: set()}

                def settled():
                    for title in seen:
                        for window in desktop.find_windows(title):
                            seen[title].add(desktop.frame_geometry(window))
                    return all(len(places) > 0 for places in seen.values()) and \
                        any(g[:2] == main_at for g in seen[MAIN_TITLE]) and \
                        any(g[:2] == mirror_at for g in seen[MIRROR_TITLE])

                desktop.wait_until(settled, 15, f"the frames did not reach {main_at} and {mirror_at}")
                time.sleep(0.2)  # a late correction by the program would show here
                settled()
                self.assertEqual(seen[MAIN_TITLE], {main_at + (502, 319)})
                self.assertEqual(seen[MIRROR_TITLE], {mirror_at + (502, 319)})

    def test_three_monitors_use_the_first_two_and_are_all_counted(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS + [(800, 600, 3200, 0)])
        player = Player(desktop)
        desktop.wait_until(lambda: desktop.frame_geometry(player.mirror)[:2] == (1920, 229))
        player.choose("Conta monitor del pc")
        dialog, window = player.wait_dialog("information")
        self.assertEqual(dialog.text, "Disponibile(i) 3 monitor(s) nel sistema grafico di questo pc")
        self.assertEqual(desktop.title(window), APP_TITLE)

    def test_one_monitor_shows_the_box_first_then_both_windows_where_the_layouts_put_them(self):
        desktop = self.start_desktop(monitors=[(1920, 1080, 0, 0)])
        player = Player(desktop, wait=False)
        dialog, box = player.wait_dialog("information", timeout=15)
        self.assertEqual(dialog.text.replace("\n", " "), ONE_MONITOR_TEXT, "wrapped at words, nothing lost")
        self.assertEqual(desktop.find_windows(MAIN_TITLE) + desktop.find_windows(MIRROR_TITLE), [],
                         "no window of the program is up while the box is open")
        x, y, w, h = desktop.frame_geometry(box)
        self.assertAlmostEqual(x + w / 2, 960, delta=2, msg="the box is centred on the primary monitor")
        self.assertLessEqual(w, 1920 / 2 + 80, "lines wrap at half the monitor's width")
        desktop.key("Return")
        player.wait_windows()
        self.assertEqual(desktop.frame_geometry(player.main), (197, 107, 502, 319))
        self.assertEqual(desktop.frame_geometry(player.mirror)[:2], (436, 229))
        # The main form is shown last; under load openbox makes it active a moment after both are up.
        desktop.wait_until(lambda: desktop.active_window() == player.main, message="the main window is not active")
        player.choose("Conta monitor del pc")
        dialog, _ = player.wait_dialog("information", count=2)
        self.assertEqual(dialog.text, "Disponibile(i) 1 monitor(s) nel sistema grafico di questo pc")

    def test_the_count_follows_monitors_plugged_in_while_running(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS, screen_size=(4000, 1080))
        player = Player(desktop)
        desktop.add_monitor(800, 600, 3200, 0, name="M2")
        player.choose("Conta monitor del pc")
        dialog, _ = player.wait_dialog("information")
        self.assertEqual(dialog.text, "Disponibile(i) 3 monitor(s) nel sistema grafico di questo pc")

    def test_minimising_takes_both_windows_away_and_restoring_brings_both_back_in_place(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        desktop.move_window(player.main, 400, 300)
        places = {w: desktop.frame_geometry(w) for w in (player.main, player.mirror)}
        desktop.minimize(player.main)
        desktop.wait_until(lambda: not desktop.is_visible(player.mirror), message="the mirror stayed on screen")
        desktop.restore(player.main)
        desktop.wait_until(lambda: all(desktop.is_visible(w) and desktop.frame_geometry(w) == g
                                       for w, g in places.items()),
                           message="the windows did not come back where they were")
        # openbox makes the restored window active after it is mapped again (under load, a moment later).
        desktop.wait_until(lambda: desktop.active_window() == player.main,
                           message="the restored main window is not active")
        self.assertEqual(player.count("handler FormShow"), 1)

    def test_maximise_holds_and_restore_puts_the_window_back_exactly(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        for window, monitor in ((player.main, (0, 0, 1920, 1080)), (player.mirror, (1920, 0, 1280, 1024))):
            with self.subTest(window=desktop.title(window)):

                def framed():
                    # Under load openbox may still be fitting its frame around the client (a frame 502x319
                    # around a 502x300 client was read once): take the place once frame and client agree.
                    x, y, w, h = desktop.client_geometry(window)
                    e = desktop.frame_extents(window)
                    return e is not None and desktop.frame_geometry(window) == (
                        x - e[0], y - e[2], w + e[0] + e[1], h + e[2] + e[3])

                desktop.wait_until(framed, message="the window manager did not finish framing the window")
                before = desktop.frame_geometry(window)
                desktop.set_maximized(window, True)
                desktop.wait_until(lambda: desktop.frame_geometry(window) == monitor,
                                   message=f"the maximised window does not fill {monitor}")
                time.sleep(0.3)  # well past the moment a snap would have happened
                self.assertEqual(desktop.frame_geometry(window), monitor, "something undid the maximise")
                self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", desktop.wm_state(window))
                desktop.set_maximized(window, False)
                desktop.wait_until(lambda: desktop.frame_geometry(window) == before,
                                   message=f"the restored window is not back at {before}")
                time.sleep(0.3)  # well past the moment a snap would have happened
                self.assertEqual(desktop.frame_geometry(window), before)

    def test_a_dragged_window_snaps_to_an_edge_nine_pixels_away_but_not_ten(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        # The program snaps once the window manager has let go of the frame.
        desktop.move_window(player.main, 9, 300)
        desktop.wait_until(lambda: desktop.frame_geometry(player.main)[:2] == (0, 300),
                           message="the left edge 9 px from the monitor's did not snap")
        desktop.move_window(player.mirror, 1920 + 1280 - 502 - 9, 400)
        desktop.wait_until(lambda: desktop.frame_geometry(player.mirror)[:2] == (1920 + 1280 - 502, 400),
                           message="the right edge 9 px from the mirror monitor's did not snap")
        desktop.move_window(player.main, 10, 400)
        time.sleep(0.5)  # well past the moment a snap would have happened
        self.assertEqual(desktop.frame_geometry(player.main)[:2], (10, 400), "10 px away stays where dropped")


class StartupFailure(E2ETestCase):
    # (what fails, the environment that makes it fail, where the error is raised, how its message begins)
    CASES = [
        ("the main window", {"BIVORA_TEST_NO_FRAME_GRABBER": "1"}, r"video/SampleGrabber\.cpp:\d+ \(.*TSampleGrabber",
         "The SampleGrabber Filter is not available on this system."),
        ("the playback engine", {"BIVORA_TEST_ENGINE_INIT_FAILS": "1"}, r"engine/EngineRuntime\.cpp:\d+ \(.*EngineRuntime",
         "A component that the playback engine needs is not installed."),
    ]

    def test_what_cannot_start_gives_the_application_error_box_and_exit_code_1(self):
        for what, env, where, message_start in self.CASES:
            with self.subTest(what):
                desktop = self.start_desktop(monitors=TWO_MONITORS)
                player = Player(desktop, env=env, wait=False)
                dialog, box = player.wait_dialog("application-error", timeout=15)
                self.assertEqual(desktop.title(box), "Application Error")
                first, _, message = dialog.text.partition("\n")
                self.assertRegex(first, r"^Exception E\w+ in module BivoraMediaPlayer at " + where)
                self.assertTrue(message.startswith(message_start), message)
                self.assertEqual(desktop.find_windows(MAIN_TITLE) + desktop.find_windows(MIRROR_TITLE), [],
                                 "no window of the program was shown")
                desktop.key("Return")
                self.assertEqual(player.app.wait_exit(15), 1)


class WithoutADisplay(unittest.TestCase):
    # No X server the program can reach: Qt's X11 platform would abort (SIGABRT) with a line of its own.
    CASES = [
        ("DISPLAY not set", {}, "DISPLAY is not set"),
        ("a Wayland session without XWayland",
         {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-0", "XDG_SESSION_TYPE": "wayland"},
         "DISPLAY is not set"),
        ("DISPLAY names no X server", {"DISPLAY": ":4093"}, "no X server answers at DISPLAY=:4093"),
    ]

    def test_the_program_says_it_needs_an_x11_display_and_ends_with_exit_code_1(self):
        for what, env, reason in self.CASES:
            with self.subTest(what):
                clean = {k: v for k, v in os.environ.items()
                         if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
                run = subprocess.run([player_binary()], env=dict(clean, **env), capture_output=True, text=True,
                                     timeout=30)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stderr.splitlines(), [
                    f"BivoraMediaPlayer needs an X11 display (XWayland in a Wayland session): {reason}."])
                self.assertEqual(run.stdout, "")

    def test_a_server_that_resets_when_its_last_client_leaves_still_gets_the_program(self):
        # As xvfb-run starts Xvfb (no -noreset): the check's own connection must not be the last to leave,
        # or Qt's, made while the server resets, fails (seen under load: Qt's abort, exit code 134).
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                                   "1920x1080x24"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        with os.fdopen(read) as answer:
            display = ":" + answer.readline().strip()
        program = subprocess.Popen([player_binary()], env=dict(os.environ, DISPLAY=display),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            _, errors = program.communicate(timeout=3)
            self.fail(f"the program ended with {program.returncode}: {errors}")
        except subprocess.TimeoutExpired:
            pass
        finally:
            program.kill()
            program.communicate()


# Run by the system's Python, which has GObject introspection (the AT-SPI client library): the accessible
# tree of every application on the bus, one line per node (depth, role, name).
ACCESSIBLE_TREE = r"""
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
def walk(node, depth):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        print(depth, child.get_role_name(), child.get_name() or "", sep="\t")
        walk(child, depth + 1)
walk(Atspi.get_desktop(0), 0)
"""


class Accessibility(E2ETestCase):
    def accessibility_bus(self):
        """The environment of a session bus of this test's own, with the accessibility bus it starts on demand
        kept in a runtime folder of its own (parallel tests would otherwise share ~/.cache/at-spi)."""
        runtime = tempfile.mkdtemp(prefix="bivora-a11y-")
        self.addCleanup(shutil.rmtree, runtime, True)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        address, pid = subprocess.run(["dbus-daemon", "--session", "--print-address=1", "--print-pid=1", "--fork"],
                                      env=env, capture_output=True, text=True, check=True).stdout.split()
        # The accessibility bus and its registry end with the session bus.
        self.addCleanup(os.kill, int(pid), signal.SIGTERM)
        return {"XDG_RUNTIME_DIR": runtime, "DBUS_SESSION_BUS_ADDRESS": address, "QT_ACCESSIBILITY": "1",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "NO_AT_BRIDGE": "0"}

    def test_a_screen_reader_meets_both_windows_as_frames_and_their_controls_by_name(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        bus = self.accessibility_bus()
        Player(desktop, env=bus)

        def tree():
            answer = subprocess.run(["/usr/bin/python3", "-c", ACCESSIBLE_TREE], env=dict(desktop.env, **bus),
                                    capture_output=True, text=True, timeout=30)
            return [tuple(line.split("\t")) for line in answer.stdout.splitlines()]

        program = ("0", "application", APP_TITLE)
        desktop.wait_until(lambda: program in tree() and len(tree()) >= 5, 15, "the program is not on the bus")
        nodes = tree()
        below = nodes[nodes.index(program) + 1:]
        self.assertCountEqual([n for n in below if n[0] == "1"],
                              [("1", "frame", MAIN_TITLE), ("1", "frame", MIRROR_TITLE)])
        names = {n[2] for n in below if n[0] == "2"}
        self.assertIn("Image", names, "the mirror's picture")
        self.assertIn("dsVideoWindowex", names, "the main window's video surface")


class ContextMenu(E2ETestCase):
    def test_both_windows_open_the_same_menu_with_its_submenu(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        for window in (player.main, player.mirror):
            x, y, w, h = player.open_menu(window)
            shot = desktop.screenshot()
            self.assertEqual(shot.text_lines((x + 2, y + 2, w - 4, h - 4)), 5,
                             "seven rows, two of them separators")
            # Pointing at "Riproduzione" (the second row of text) opens its submenu and runs nothing; the
            # pointer, unlike the keyboard, leaves the submenu's rows unselected, so all of them read dark.
            rows = text_bands(shot, (x + 2, y + 2, w - 4, h - 4))
            desktop.move_pointer(x + w // 2, y + 2 + (rows[1][0] + rows[1][1]) // 2)
            sub = desktop.wait_until(lambda: next((g for _, g in desktop.popups() if g[0] > x + w // 2), None),
                                     message="the submenu did not open")
            self.assertEqual(desktop.screenshot().text_lines((sub[0] + 2, sub[1] + 2, sub[2] - 4, sub[3] - 4)), 3)
            desktop.key("Escape", "Escape")
            desktop.wait_until(lambda: not desktop.popups(), message="the menu did not close")
        handlers = [l for l in player.trace() if l.startswith("handler ") and l != "handler FormShow"]
        self.assertEqual(handlers, [], "opening menus and submenus runs no command")

    def test_the_menu_key_and_shift_f10_open_the_menu_at_the_focused_window_in_both_windows(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        opened = 0
        for window in (player.main, player.mirror):
            for key in ("Menu", "shift+F10"):
                with self.subTest(window=desktop.title(window), key=key):
                    desktop.activate(window)
                    desktop.key(key)
                    opened += 1
                    player.wait_trace("menu opened", opened)
                    x, y, w, h = desktop.client_geometry(window)
                    menu = desktop.wait_until(lambda: next((g for _, g in desktop.popups()), None),
                                              message="no menu appeared")
                    self.assertTrue(x <= menu[0] < x + w and y <= menu[1] < y + h,
                                    f"the menu at {menu} is not in the client area {(x, y, w, h)}")
                    desktop.key("Escape")
                    desktop.wait_until(lambda: not desktop.popups(), message="the menu did not close")

    def test_about_shows_two_lines_under_the_application_title_on_the_mirror_monitor(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        player.choose("About BivoraPlayer", player.mirror)
        dialog, window = player.wait_dialog("information")
        self.assertEqual(desktop.title(window), APP_TITLE)
        self.assertEqual(dialog.text.split("\n")[0], "BivoraPlayer, simply multi-monitor video player")
        self.assertTrue(dialog.text.split("\n")[1].startswith("Visita "))
        self.assertEqual(len(dialog.text.split("\n")), 2)
        x, y, w, h = desktop.frame_geometry(window)
        self.assertGreaterEqual(x, 1920, "the box opens on the monitor of the active window")
        cx, cy, cw, ch = desktop.client_geometry(window)
        shot = desktop.screenshot()
        # Two lines of text, then the OK button's caption.
        self.assertEqual(shot.text_lines((cx, cy, cw, ch), min_gap=1), 3)
        desktop.key("Return")
        desktop.wait_gone(APP_TITLE)

    def test_esci_chosen_in_the_mirror_ends_the_program_after_one_form_close(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        player.choose("Esci", player.mirror)
        self.assertEqual(player.app.wait_exit(15), 0)
        self.assertEqual(player.count("handler FormClose"), 1)

    def test_while_a_box_is_open_the_windows_take_no_input_and_a_close_is_ignored(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        player.choose("About BivoraPlayer", player.mirror)
        _, box = player.wait_dialog("information")
        for window in (player.main, player.mirror):
            desktop.right_click(*player.client_centre(window))
        desktop.close(player.main)
        time.sleep(0.5)  # well past the moment a menu or the close would have come
        self.assertEqual(player.count("menu opened"), 1, "a window behind the box opened the menu")
        self.assertTrue(desktop.is_visible(box), "the box went")
        self.assertEqual(player.count("handler FormClose"), 0)
        desktop.activate(box)
        desktop.key("Return")
        desktop.wait_gone(APP_TITLE)
        time.sleep(0.3)  # well past the moment a held-back close would have been carried out
        self.assertTrue(player.app.running(), "the close asked for while the box was open was carried out")
        desktop.close(player.main)
        self.assertEqual(player.app.wait_exit(15), 0)
        self.assertEqual(player.count("handler FormClose"), 1)

    def test_the_main_window_close_box_ends_the_program(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        desktop.close(player.main)
        self.assertEqual(player.app.wait_exit(15), 0)
        self.assertEqual(player.count("handler FormClose"), 1)

    def test_closing_the_mirror_hides_it_and_the_program_goes_on(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        desktop.close(player.mirror)
        desktop.wait_gone(MIRROR_TITLE)
        self.assertTrue(player.app.running())
        self.assertEqual(player.count("handler FormClose"), 0)
        player.choose("Conta monitor del pc")
        player.wait_dialog("information")
        desktop.key("Return")
        self.assertEqual(desktop.find_windows(MIRROR_TITLE), [], "nothing brings the mirror back")
        self.assertEqual(player.quit(), 0)

    def test_resting_the_pointer_shows_the_tooltip(self):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        player = Player(desktop)
        # A tip goes the moment a window is activated: the rest starts once the start-up's activations are over.
        desktop.wait_until(lambda: desktop.active_window() == player.main, message="the main window is not active")
        for window in (player.main, player.mirror):
            x, y = player.client_centre(window)
            desktop.move_pointer(x - 5, y - 5)  # in, then a rest a few pixels on
            desktop.move_pointer(x, y)
            tip = desktop.wait_until(
                lambda: next((g for _, g in desktop.popups() if abs(g[0] - x) < 400 and abs(g[1] - y) < 100), None),
                message="no tooltip appeared")
            shot = desktop.screenshot()
            self.assertEqual(shot.text_lines((tip[0] + 1, tip[1] + 1, tip[2] - 2, tip[3] - 2)), 1)
            self.assertGreater(tip[2], 200, "the tooltip holds the whole hint on one line")
            desktop.move_pointer(5, 1075)
            desktop.wait_until(lambda: not desktop.popups(), message="the tooltip did not go")


if __name__ == "__main__":
    unittest.main()
