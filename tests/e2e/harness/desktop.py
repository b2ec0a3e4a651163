"""A private X desktop (Xvfb, RandR monitors, openbox) that end-to-end tests drive as a user would.

Facts this relies on, measured under Debian 12 (Xvfb 21.1, openbox 3.6.1, xdotool 3.20160805):
- `Xvfb -displayfd` picks a free display number, so Desktops in parallel processes never collide.
- Without `-noreset` the RandR monitors vanish when the last client disconnects.
- openbox sets _NET_SUPPORTING_WM_CHECK 50 to 90 ms after it starts, but a map request arriving soon after
  is lost; it manages windows reliably from about 110 ms (the Desktop waits for a probe window to be framed).
- openbox's frame around a normal window is 1 px left, right, 20 px top (title bar), 5 px bottom
  (_NET_FRAME_EXTENTS = 1, 1, 20, 5); the frame is a direct child of the root window.
- `xdotool windowclose` destroys the client window (XDestroyWindow): the program never hears a close request
  and may keep running windowless. A user's close is _NET_CLOSE_WINDOW to the window manager, which then
  sends WM_DELETE_WINDOW; `close()` does that.
- `xdotool getwindowgeometry` adds the frame offset twice; geometry here comes from the window tree itself.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from . import xlib
from .image import parse_ppm

POLL_INTERVAL = 0.01
# Slow or loaded machines (a 2-core CI box running several suites) may stretch every time-out.
TIMEOUT_SCALE = float(os.environ.get("BIVORA_E2E_TIMEOUT_SCALE", "1") or 1)
GRACE_SECONDS = 1.0

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast>
    <underMouse>no</underMouse><focusDelay>0</focusDelay><raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor>
    <primaryMonitor>1</primaryMonitor></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify></theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold><doubleClickTime>500</doubleClickTime>
    <screenEdgeWarpTime>0</screenEdgeWarpTime>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
  <applications/>
</openbox_config>
"""


def scaled(timeout):
    return timeout * TIMEOUT_SCALE


def wait_until(predicate, timeout=10.0, message="condition not reached", details=None):
    """Polls predicate every 10 ms until it returns a true value, which is returned.

    On time-out raises AssertionError with message, the last value seen (or the last exception raised) and,
    when details is given, the text it returns (a Desktop's dump, say)."""
    deadline = time.monotonic() + scaled(timeout)
    last = None
    while True:
        try:
            last = predicate()
        except AssertionError:
            raise
        except Exception as error:  # a window that vanished mid-query: keep polling
            last = error
        else:
            if last:
                return last
        if time.monotonic() >= deadline:
            text = f"{message} (after {scaled(timeout):.1f} s; last value: {last!r})"
            if details is not None:
                try:
                    text += "\n" + details()
                except Exception as error:
                    text += f"\n(no details: {error})"
            raise AssertionError(text)
        time.sleep(POLL_INTERVAL)


def _terminate_group(process, grace=GRACE_SECONDS):
    """SIGTERM to the process group, SIGKILL after the grace period; reaps the leader."""
    if process is None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            process.wait(timeout=grace if sig == signal.SIGTERM else 5)
        except subprocess.TimeoutExpired:
            continue
        # The leader is gone; members of its group may linger (a shell's children): finish them.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        return


def _title_matches(pattern, title):
    if title is None:
        return False
    if isinstance(pattern, re.Pattern):
        return pattern.fullmatch(title) is not None
    return title == pattern


class App:
    """A program started on a Desktop, in its own process group, its output captured to files."""

    def __init__(self, argv, env, folder, name, cwd=None):
        self.argv = [str(a) for a in argv]
        self.name = name
        self.stdout_path = os.path.join(folder, f"{name}.stdout")
        self.stderr_path = os.path.join(folder, f"{name}.stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(self.argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, start_new_session=True)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10.0):
        """The exit code (negative: the signal that ended it); AssertionError if it is still running."""
        try:
            return self.process.wait(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} did not exit within {scaled(timeout):.1f} s\n{self.output()}") \
                from None

    def kill(self, grace=GRACE_SECONDS):
        _terminate_group(self.process, grace)
        return self.process.returncode

    def stdout(self):
        with open(self.stdout_path, "rb") as file:
            return file.read().decode(errors="replace")

    def stderr(self):
        with open(self.stderr_path, "rb") as file:
            return file.read().decode(errors="replace")

    def output(self):
        return f"--- {self.name} stdout ---\n{self.stdout()}--- {self.name} stderr ---\n{self.stderr()}"


class Desktop:
    """A private X server with RandR monitors and, optionally, openbox; a context manager.

    monitors: (width, height, x, y) each, the first one primary. The X screen is the bounding box of the
    monitors from (0, 0) (or screen_size when given, to leave room for monitors added later). A real X screen
    has no negative coordinates, so neither may a monitor here: put the leftmost monitor at x = 0 instead.

    Everything started here (Xvfb, openbox, launched programs) is ended on exit, passed or failed.
    """

    def __init__(self, monitors=((1920, 1080, 0, 0),), window_manager=True, screen_size=None, depth=24,
                 artifacts_name=None):
        if not monitors:
            raise ValueError("a desktop needs at least one monitor")
        for monitor in monitors:
            if len(monitor) != 4 or monitor[2] < 0 or monitor[3] < 0 or monitor[0] <= 0 or monitor[1] <= 0:
                raise ValueError(f"monitor {monitor} must be (width, height, x, y) with x, y >= 0")
        self.initial_monitors = [tuple(m) for m in monitors]
        self.window_manager = window_manager
        self.screen_size = screen_size or (max(w + x for w, h, x, y in monitors),
                                           max(h + y for w, h, x, y in monitors))
        self.depth = depth
        self.artifacts_name = artifacts_name
        self.display = None
        self.env = None
        self.apps = []
        self.xvfb = None
        self.openbox = None
        self._x = None
        self._folder = None
        self._monitor_names = []
        self._next_monitor = 0

    # ---- life cycle ----

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.shutdown()
            raise
        return self

    def __exit__(self, kind, value, traceback):
        try:
            if kind is not None and self.artifacts_name:
                self.save_artifacts(self.artifacts_name)
        finally:
            self.shutdown()
        return False

    def start(self):
        started = time.monotonic()
        self._folder = tempfile.mkdtemp(prefix="bivora-e2e-")
        self._start_xvfb()
        runtime_dir = os.path.join(self._folder, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir,
                   QT_ACCESSIBILITY="0", NO_AT_BRIDGE="1")
        self.env = env
        self._x = xlib.Connection(self.display)
        for monitor in self.initial_monitors:
            self.add_monitor(*monitor)
        if self.window_manager:
            self._start_openbox()
        self.startup_seconds = time.monotonic() - started
        return self

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self._folder, "xvfb.log"), "wb")
        w, h = self.screen_size
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{w}x{h}x{self.depth}", "-nolisten", "tcp",
                 "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True)
        finally:
            os.close(write_end)
            log.close()
        try:
            number = b""
            deadline = time.monotonic() + scaled(20)
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise RuntimeError(f"Xvfb did not report its display\n{self._log('xvfb.log')}")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError(f"Xvfb exited before it was ready\n{self._log('xvfb.log')}")
                number += chunk
        finally:
            os.close(read_end)
        self.display = f":{int(number)}"

    def _start_openbox(self):
        config_home = os.path.join(self._folder, "config")
        os.makedirs(os.path.join(config_home, "openbox"))
        rc_path = os.path.join(config_home, "openbox", "rc.xml")
        with open(rc_path, "w") as file:
            file.write(OPENBOX_RC)
        # Private config and cache: no user settings, and no log file shared with parallel openboxes.
        env = dict(self.env, XDG_CONFIG_HOME=config_home, XDG_CACHE_HOME=os.path.join(self._folder, "cache"))
        log = open(os.path.join(self._folder, "openbox.log"), "wb")
        try:
            self.openbox = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc_path], env=env,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True)
        finally:
            log.close()

        def owned():
            if self.openbox.poll() is not None:
                raise AssertionError(f"openbox exited with {self.openbox.returncode}\n{self._log('openbox.log')}")
            check = self._x.window_property(self._x.root, "_NET_SUPPORTING_WM_CHECK")
            # EWMH: the check window points at itself once the manager is fully set up.
            return check and self._x.window_property(check, "_NET_SUPPORTING_WM_CHECK") == check

        started = time.monotonic()
        wait_until(owned, 10, "openbox did not take the screen")
        self._probe_window_manager()
        self.wm_ready_seconds = time.monotonic() - started

    def _probe_window_manager(self):
        """Waits until openbox manages a window of ours.

        openbox announces itself (_NET_SUPPORTING_WM_CHECK) before its start-up is over, and a map request
        that arrives in between is lost: the program's window then never appears (seen in about one start in
        ten with several desktops starting at once). So map a probe window, again if need be, until it is
        framed; only then is a program's first window safe."""
        probe = self._x.create_window(0, 0, 16, 16)
        try:
            deadline = time.monotonic() + scaled(10)
            while True:
                self._x.map_window(probe)
                retry = time.monotonic() + 0.05
                while time.monotonic() < retry:
                    if self._x.property(probe, "WM_STATE") is not None:
                        return
                    time.sleep(POLL_INTERVAL)
                if time.monotonic() > deadline:
                    raise AssertionError(f"openbox does not manage windows\n{self._log('openbox.log')}")
                self._x.unmap_window(probe)
        finally:
            self._x.destroy_window(probe)
            self._x.sync()

    def shutdown(self):
        """Ends every program, the window manager and the server; removes the temp folder. Idempotent."""
        for app in self.apps:
            app.kill()
        if self._x is not None:
            self._x.close()
            self._x = None
        _terminate_group(self.openbox)
        _terminate_group(self.xvfb)
        if self._folder and os.path.isdir(self._folder):
            shutil.rmtree(self._folder, ignore_errors=True)
        self._folder = None

    def pids(self):
        """Every process id this desktop started, for checks that nothing outlives it."""
        return [p.pid for p in (self.xvfb, self.openbox) if p is not None] + [a.pid for a in self.apps]

    def _log(self, name):
        try:
            with open(os.path.join(self._folder, name), "rb") as file:
                return file.read().decode(errors="replace")
        except OSError:
            return ""

    def _run(self, argv, timeout=10, check=True, input=None):
        result = subprocess.run(argv, env=self.env, input=input, capture_output=True, timeout=scaled(timeout))
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): "
                               f"{result.stderr.decode(errors='replace')}")
        return result

    # ---- monitors ----

    def monitors(self):
        """[(name, width, height, x, y, primary)] as RandR lists them."""
        listing = self._run(["xrandr", "--listmonitors"]).stdout.decode()
        found = []
        for line in listing.splitlines()[1:]:
            match = re.match(r"\s*\d+: ([+*]*)(\S+) (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)", line)
            if match:
                flags, name, w, h, x, y = match.groups()
                found.append((name, int(w), int(h), int(x), int(y), "*" in flags))
        return found

    def add_monitor(self, width, height, x, y, name=None):
        """Plugs in a monitor (RandR 1.5 monitor on the one virtual output); returns its name."""
        sw, sh = self.screen_size
        if x < 0 or y < 0 or x + width > sw or y + height > sh:
            raise ValueError(f"monitor {width}x{height}+{x}+{y} does not fit the {sw}x{sh} screen; "
                             "give Desktop a larger screen_size")
        name = name or f"M{self._next_monitor}"
        self._next_monitor += 1
        # Physical size at 96 dpi, so that toolkits compute a scale factor of 1.
        mm_w, mm_h = round(width * 25.4 / 96), round(height * 25.4 / 96)
        output = "screen" if not self._monitor_names else "none"
        self._run(["xrandr", "--setmonitor", name, f"{width}/{mm_w}x{height}/{mm_h}+{x}+{y}", output])
        self._monitor_names.append(name)
        wait_until(lambda: any(m[0] == name for m in self.monitors()), 5, f"monitor {name} not listed")
        return name

    def remove_monitor(self, name):
        self._run(["xrandr", "--delmonitor", name])
        self._monitor_names.remove(name)
        wait_until(lambda: all(m[0] != name for m in self.monitors()), 5, f"monitor {name} still listed")

    # ---- programs ----

    def launch(self, argv, env=None, cwd=None, name=None):
        """Starts a program on this display; extra env entries are added to the desktop's environment."""
        name = name or f"app{len(self.apps)}-{os.path.basename(str(argv[0]))}"
        app = App(argv, dict(self.env, **(env or {})), self._folder, name, cwd)
        self.apps.append(app)
        return app

    # ---- windows ----

    def wait_until(self, predicate, timeout=10.0, message="condition not reached"):
        """wait_until with this desktop's dump in the failure message."""
        return wait_until(predicate, timeout, message, self.dump)

    def _client_of(self, window):
        """The client window of a top-level (itself without a window manager, or the child carrying WM_STATE
        under a frame), or None."""
        if self._x.property(window, "WM_STATE") is not None:
            return window
        tree = self._x.tree(window)
        if tree:
            for child in tree[1]:
                if self._x.property(child, "WM_STATE") is not None:
                    return child
        return None

    def windows(self):
        """[(id, title, mapped)] of the top-level client windows, bottom to top of the stacking order.

        Under openbox these are the clients inside the frames (and withdrawn windows, unmapped); without a
        window manager, the named top-levels that are not override-redirect popups."""
        tree = self._x.tree(self._x.root)
        if not tree:
            return []
        result = []
        for top in tree[1]:
            attributes = self._x.attributes(top)
            if attributes is None or attributes.override_redirect:
                continue
            client = self._client_of(top)
            if client is None:
                if self.window_manager or self._x.title(top) is None:
                    continue
                client = top
            client_attributes = self._x.attributes(client) if client != top else attributes
            if client_attributes is None:
                continue
            mapped = attributes.map_state == xlib.IS_VIEWABLE and client_attributes.map_state == xlib.IS_VIEWABLE
            result.append((client, self._x.title(client), mapped))
        return result

    def popups(self):
        """[(id, (x, y, w, h))] of the mapped override-redirect windows: open menus, tooltips, drop-downs."""
        tree = self._x.tree(self._x.root)
        found = []
        for top in tree[1] if tree else []:
            attributes = self._x.attributes(top)
            if attributes and attributes.override_redirect and attributes.map_state == xlib.IS_VIEWABLE \
                    and attributes.width > 1 and attributes.height > 1:
                found.append((top, (attributes.x, attributes.y, attributes.width, attributes.height)))
        return found

    def find_windows(self, title, visible=True):
        return [w for w, t, mapped in self.windows() if _title_matches(title, t) and (mapped or not visible)]

    def wait_window(self, title, timeout=10.0, visible=True):
        """The id of the (topmost) window whose title is title (exact, or a compiled regex's full match)."""
        found = wait_until(lambda: self.find_windows(title, visible), timeout,
                           f"no {'visible ' if visible else ''}window titled {title!r}", self.dump)
        return found[-1]

    def wait_gone(self, title, timeout=10.0):
        """Waits until no visible window has this title (closed, hidden or minimized)."""
        wait_until(lambda: not self.find_windows(title, True), timeout,
                   f"a window titled {title!r} is still visible", self.dump)

    def title(self, window):
        return self._x.title(window)

    def is_visible(self, window):
        attributes = self._x.attributes(window)
        if attributes is None or attributes.map_state != xlib.IS_VIEWABLE:
            return False
        return True

    def _frame_of(self, window):
        """The ancestor of window that is a child of the root (the WM frame, or the window itself)."""
        current = window
        while True:
            tree = self._x.tree(current)
            if tree is None:
                raise LookupError(f"window {window:#x} is gone")
            parent = tree[0]
            if parent == self._x.root or parent == 0:
                return current
            current = parent

    def frame_geometry(self, window):
        """(x, y, w, h) of the outer frame, decorations included, in root coordinates."""
        frame = self._frame_of(window)
        attributes = self._x.attributes(frame)
        if attributes is None:
            raise LookupError(f"window {window:#x} is gone")
        border = attributes.border_width
        return attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border

    def client_geometry(self, window):
        """(x, y, w, h) of the client area in root coordinates."""
        attributes = self._x.attributes(window)
        position = self._x.root_position(window)
        if attributes is None or position is None:
            raise LookupError(f"window {window:#x} is gone")
        return position[0], position[1], attributes.width, attributes.height

    def frame_extents(self, window):
        """(left, right, top, bottom) decoration sizes that the window manager reports, or None."""
        value = self._x.property(window, "_NET_FRAME_EXTENTS")
        return tuple(value[2]) if value and len(value[2]) == 4 else None

    def wm_state(self, window):
        """The set of _NET_WM_STATE atom names on the window (empty when none or gone)."""
        value = self._x.property(window, "_NET_WM_STATE")
        if not value or value[1] != 32:
            return set()
        return {self._x.atom_name(atom) for atom in value[2]}

    def window_types(self, window):
        """The _NET_WM_WINDOW_TYPE atom names of a window, most wanted first."""
        value = self._x.property(window, "_NET_WM_WINDOW_TYPE")
        return [self._x.atom_name(atom) for atom in value[2]] if value else []

    def property(self, window, name):
        """(type, format, items) of any property of a window, or None."""
        return self._x.property(window, name)

    def active_window(self):
        """The active client window (the WM's _NET_ACTIVE_WINDOW, or the input focus without a WM), or None."""
        if self.window_manager:
            return self._x.window_property(self._x.root, "_NET_ACTIVE_WINDOW")
        focus = self._x.input_focus()
        return focus if focus > 1 else None

    def root_property(self, name):
        return self._x.property(self._x.root, name)

    # ---- input (XTest through xdotool: what the program sees from a real keyboard and mouse) ----

    def xdotool(self, *args):
        self._run(["xdotool", *[str(a) for a in args]])

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def right_click(self, x, y):
        self.click(x, y, 3)

    def double_click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", "--repeat", 2, button)

    def drag(self, start, end, button=1, steps=4):
        """Presses at start, moves in steps to end, releases."""
        (x0, y0), (x1, y1) = start, end
        args = ["mousemove", x0, y0, "mousedown", button]
        for i in range(1, steps + 1):
            args += ["mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps]
        self.xdotool(*args, "mouseup", button)

    def key(self, *keysyms):
        """Presses and releases each key (xdotool names: "Down", "Return", "alt+F4") on the focused window."""
        self.xdotool("key", *keysyms)

    def type_text(self, text):
        """Types text into the focused window; spaces, quotes and any Unicode character are fine."""
        self._bind_keysyms(text)
        self.xdotool("type", "--delay", 12, "--", text)

    def _bind_keysyms(self, text):
        """Gives each character that the keymap lacks a spare keycode of its own, for the desktop's life.

        xdotool otherwise binds a scratch keycode per character and unbinds it right after the key's release;
        a program that reads the new keymap only after that sees NoSymbol and loses the character (seen
        under load with two or more desktops at once)."""
        bound = getattr(self, "_bound_characters", None)
        if bound is None:
            bound = self._bound_characters = set()
        wanted = sorted({c for c in text if ord(c) > 0x7E} - bound)
        if not wanted:
            return
        table = self._run(["xmodmap", "-pke"]).stdout.decode()
        free = [int(k) for k in re.findall(r"^keycode\s+(\d+) =\s*$", table, re.M)]
        expressions = []
        for character in wanted:
            if not free:
                break  # out of spare keycodes: xdotool's own binding still types it, with the race above
            keysym = f"U{ord(character):04X}"
            expressions += ["-e", f"keycode {free.pop()} = {keysym} {keysym}"]
            bound.add(character)
        self._run(["xmodmap", *expressions])

    # ---- window manager requests (what a user does with the frame and the taskbar) ----

    def activate(self, window, timeout=5.0):
        self._x.send_client_message(window, "_NET_ACTIVE_WINDOW", [xlib.SOURCE_PAGER, 0, 0])
        wait_until(lambda: self.active_window() == window, timeout,
                   f"window {window:#x} did not become active", self.dump)

    def request_minimize(self, window):
        """Asks for the window to be minimised, as its minimise button does, without waiting for it."""
        self._x.send_client_message(window, "WM_CHANGE_STATE", [xlib.ICONIC_STATE])

    def request_activation(self, window):
        """Asks for the window to be activated, as a click on its taskbar entry does, without waiting."""
        self._x.send_client_message(window, "_NET_ACTIVE_WINDOW", [xlib.SOURCE_PAGER, 0, 0])

    def minimize(self, window, timeout=5.0):
        self.request_minimize(window)
        wait_until(lambda: not self.is_visible(window), timeout, f"window {window:#x} was not minimized",
                   self.dump)

    def restore(self, window, timeout=5.0):
        """Brings a minimized window back, as a click on its taskbar entry does."""
        self._x.send_client_message(window, "_NET_ACTIVE_WINDOW", [xlib.SOURCE_PAGER, 0, 0])
        wait_until(lambda: self.is_visible(window), timeout, f"window {window:#x} was not restored", self.dump)

    def open_plain_window(self, title, x, y, width, height, timeout=5.0):
        """Maps a plain window of the harness's own with this title and waits until the window manager has
        framed it (to see how it draws a caption, say); close it with destroy_window."""
        window = self._x.create_window(x, y, width, height)
        self._x.sync()
        self.xdotool("set_window", "--name", title, window)
        self._x.map_window(window)
        wait_until(lambda: self.frame_extents(window), timeout, "the window manager did not frame the window",
                   self.dump)
        return window

    def destroy_window(self, window):
        self._x.destroy_window(window)
        self._x.sync()

    def set_maximized(self, window, maximized, timeout=5.0):
        """Maximises or restores a window as its maximise button does (_NET_WM_STATE, both directions)."""
        vert, horz = self._x.atom("_NET_WM_STATE_MAXIMIZED_VERT"), self._x.atom("_NET_WM_STATE_MAXIMIZED_HORZ")
        self._x.send_client_message(window, "_NET_WM_STATE", [1 if maximized else 0, vert, horz, xlib.SOURCE_PAGER])
        wanted = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
        wait_until(lambda: (wanted <= self.wm_state(window)) == maximized, timeout,
                   f"window {window:#x} was not {'maximised' if maximized else 'restored'}", self.dump)

    def close(self, window):
        """Asks the window to close, as a click on its close box does (the program may refuse)."""
        if self.window_manager:
            self._x.send_client_message(window, "_NET_CLOSE_WINDOW", [0, xlib.SOURCE_PAGER])
        else:
            self._x.send_client_message(window, "WM_PROTOCOLS", [self._x.atom("WM_DELETE_WINDOW"), 0],
                                        to_root=False)

    def move_window(self, window, x, y, timeout=5.0):
        """Moves the frame's top-left corner to (x, y) by dragging the title bar, as a user does; returns the
        frame geometry once the move is seen (the program may snap it elsewhere). Should openbox not pick
        the drag up, it is asked to move the window (_NET_MOVERESIZE_WINDOW). Without a window manager the
        program's window is moved directly."""
        fx, fy, fw, fh = start = self.frame_geometry(window)
        if not self.window_manager:
            self.xdotool("windowmove", window, x, y)
        else:
            self._drag_title_bar(window, start, x, y, timeout)
        if (x, y) == (fx, fy):
            return start
        seen = []

        def settled():
            geometry = self.frame_geometry(window)
            seen.append(geometry)
            if geometry[:2] == (x, y):
                return geometry
            # Moved elsewhere (snapped): accept once three polls in a row agree.
            if geometry[:2] != (fx, fy) and len(seen) >= 3 and seen[-3] == seen[-2] == geometry:
                return geometry
            return None

        return wait_until(settled, timeout, f"window {window:#x} did not move from {start} towards ({x}, {y})")

    def _drag_title_bar(self, window, start, x, y, timeout):
        """Press on the title bar, a first small step, then the rest once openbox is seen moving the frame.

        Sent in one burst, the release can reach openbox before it has started the move, which it then never
        does; so each stage waits for its effect, and a drag that did not take is tried again."""
        fx, fy, fw, fh = start
        extents = self.frame_extents(window) or (0, 0, 20, 0)
        # Left of the title bar's centre: clear of the buttons on the right.
        grab_x, grab_y = fx + min(fw // 3, 60), fy + max(extents[2] // 2, 1)
        def first_step(distance):
            return max(-8, min(8, distance))

        step_x, step_y = first_step(x - fx), first_step(y - fy)
        if not step_x and not step_y:
            return
        for attempt in range(2):
            # openbox starts the move on the first motion past its threshold and follows from the second.
            self.xdotool("mousemove", grab_x, grab_y, "mousedown", 1, "mousemove", grab_x + step_x // 2,
                         grab_y + step_y // 2, "mousemove", grab_x + step_x, grab_y + step_y)
            try:
                moved = wait_until(lambda: self.frame_geometry(window)[:2] != (fx, fy) and
                                   self.frame_geometry(window)[:2], min(timeout, 1.0), "no move")
            except AssertionError:
                self.xdotool("mouseup", 1)
                continue
            try:
                if moved != (x, y):
                    self.xdotool("mousemove", grab_x + x - fx, grab_y + y - fy)
                    wait_until(lambda: self.frame_geometry(window)[:2] in ((x, y),) or
                               self.frame_geometry(window)[:2] != moved, timeout, "no move")
            finally:
                self.xdotool("mouseup", 1)
            return
        # A drag that openbox did not pick up (seen now and then right after a window appears, under load):
        # ask openbox to move it instead; the program sees the same configure events as after a drag.
        # Flags: north-west gravity, x and y given, source "pager".
        self._x.send_client_message(window, "_NET_MOVERESIZE_WINDOW",
                                    [1 | (1 << 8) | (1 << 9) | (xlib.SOURCE_PAGER << 12), x, y, 0, 0])

    # ---- pictures and diagnostics ----

    def screenshot(self):
        """The whole root window as an Image (open menus included: a window captured alone shows them black)."""
        data = self._run(["import", "-window", "root", "-depth", "8", "ppm:-"], timeout=30).stdout
        return parse_ppm(data)

    def dump(self):
        """The monitors, the window tree and the active window, as text for failure messages."""
        lines = []
        try:
            lines.append("monitors: " + ", ".join(f"{n} {w}x{h}+{x}+{y}{' primary' if p else ''}"
                                                  for n, w, h, x, y, p in self.monitors()))
        except Exception as error:
            lines.append(f"monitors: unavailable ({error})")
        try:
            active = self.active_window()
            lines.append(f"active window: {active:#x}" if active else "active window: none")
            for window, title, mapped in self.windows():
                try:
                    geometry = self.frame_geometry(window)
                    client = self.client_geometry(window)
                except LookupError:
                    geometry = client = None
                state = " ".join(sorted(s.replace("_NET_WM_STATE_", "") for s in self.wm_state(window)))
                lines.append(f"window {window:#x} {title!r} {'mapped' if mapped else 'unmapped'} "
                             f"frame={geometry} client={client} state=[{state}]")
            for window, geometry in self.popups():
                lines.append(f"popup {window:#x} {geometry}")
        except Exception as error:
            lines.append(f"windows: unavailable ({error})")
        if self.openbox is not None:
            code = self.openbox.poll()
            lines.append(f"openbox pid {self.openbox.pid}: {'running' if code is None else f'exited {code}'}")
        for app in self.apps:
            code = app.process.poll()
            lines.append(f"program {app.name} pid {app.pid}: {'running' if code is None else f'exited {code}'}")
        return "\n".join(lines)

    def save_artifacts(self, name, root=None):
        """Keeps a screenshot, the window dump and every program's output under root/name; returns the
        folder. root defaults to $BIVORA_E2E_ARTIFACTS, else a folder in the temp dir."""
        root = root or os.environ.get("BIVORA_E2E_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                              "bivora-e2e-artifacts")
        folder = os.path.join(root, re.sub(r"[^A-Za-z0-9_.-]+", "_", name))
        os.makedirs(folder, exist_ok=True)
        try:
            if self.xvfb is not None and self.xvfb.poll() is None:
                self.screenshot().save_png(os.path.join(folder, "screen.png"))
        except Exception as error:
            with open(os.path.join(folder, "screen-error.txt"), "w") as file:
                file.write(str(error))
        with open(os.path.join(folder, "desktop.txt"), "w") as file:
            file.write(self.dump() + "\n")
        for app in self.apps:
            for path in (app.stdout_path, app.stderr_path):
                if os.path.exists(path):
                    shutil.copy(path, folder)
        for log in ("xvfb.log", "openbox.log"):
            if self._folder and os.path.exists(os.path.join(self._folder, log)):
                shutil.copy(os.path.join(self._folder, log), folder)
        print(f"e2e artifacts: {folder}", file=sys.stderr)
        return folder
