"""The two-monitor desktop the players run on (Xvfb and openbox), and keeping players' windows on their monitors."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import sound
import xscreen
from e2e_harness import openbox, xserver

MONITOR0 = (0, 0, 1920, 1080)
MONITOR1 = (1920, 0, 1280, 1024)
POLL = 0.01

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><monitor>Primary</monitor><primaryMonitor>1</primaryMonitor></placement>
  <theme><keepBorder>no</keepBorder></theme>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <desktops><number>1</number></desktops>
  <!-- No title bars: a window sized to its monitor then covers exactly that monitor. -->
  <applications><application class="*"><decor>no</decor></application></applications>
</openbox_config>
"""


def log(*args):
    print(*args, file=sys.stderr, flush=True)


class Desktop:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="bivora-peers-")
        os.chmod(self.folder, 0o755)
        self.xvfb, self.display = xserver.start_xvfb(self.folder, (3200, 1080), 24)
        self.xauthority = os.path.join(self.folder, "xauthority")
        open(self.xauthority, "w").close()
        os.chmod(self.xauthority, 0o644)
        self.env = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self.xauthority, QT_QPA_PLATFORM="xcb",
                        NO_AT_BRIDGE="1", QT_ACCESSIBILITY="0")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("GST_DEBUG", None)
        self.run(["xrandr", "--setmonitor", "M0", "1920/508x1080/286+0+0", "screen"])
        self.run(["xrandr", "--setmonitor", "M1", "1280/339x1024/271+1920+0", "none"])
        self.x = xscreen.Screen(self.display)
        rc = os.path.join(self.folder, "openbox-rc.xml")
        with open(rc, "w") as file:
            file.write(OPENBOX_RC)
        self.openbox = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", rc], env=dict(self.env, XDG_CACHE_HOME=self.folder),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        # openbox loses map requests for a moment after announcing itself: wait until it frames a window.
        openbox.wait_managing(self.openbox, self.folder, self.x)
        # Sound that the bench can hear: our player plays into it, every peer plays into a silent sink of its own.
        self.sound = sound.NullSinkServer() if sound.available() else None
        if not self.sound:
            log("no PulseAudio (pulseaudio, pulseaudio-utils): the sound is not measured")

    def run(self, argv, check=True):
        return subprocess.run(argv, env=self.env, check=check, capture_output=True)

    def xdotool(self, *args):
        self.run(["xdotool", *map(str, args)])

    def place(self, window, area):
        x, y, w, h = area
        # A player may drop a window between two polls: not an error, the next poll sees its successor.
        self.run(["xdotool", "windowsize", str(window), str(w), str(h), "windowmove", str(window), str(x), str(y)],
                 check=False)

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], check=False)

    def close(self):
        self.x.close()
        if self.sound:
            self.sound.close()
        for process in (self.openbox, self.xvfb):
            stop_group(process)
        shutil.rmtree(self.folder, ignore_errors=True)


class Keeper:
    """Keeps a player's windows on their monitors for the whole play: the first on monitor 0, the second on
    monitor 1. Players move and resize their windows after mapping them (VLC sizes its clone windows to the
    video once the first frame is out), so every poll puts back what has moved."""

    AREAS = (MONITOR0, MONITOR1)

    def __init__(self, desktop, count):
        self.desktop = desktop
        self.count = count
        self.windows = []
        self.replaced = 0  # placements after the first one of each window
        self._placed_at = {}

    def adopt(self, candidates):
        """Takes the player's new windows, in the order they appeared, up to its count."""
        self.windows = [w for w in self.windows if self.desktop.x.viewable(w)]
        for window in candidates:
            if window not in self.windows and len(self.windows) < self.count:
                self.windows.append(window)

    def complete(self):
        return len(self.windows) == self.count

    def keep(self):
        now = time.monotonic()
        for window, area in zip(self.windows, self.AREAS):
            if self.desktop.x.geometry(window) == area or now - self._placed_at.get(window, -1) < 0.1:
                continue
            if window in self._placed_at:
                self.replaced += 1
            self._placed_at[window] = now
            self.desktop.place(window, area)

    def in_place(self):
        return all(self.desktop.x.geometry(w) == a for w, a in zip(self.windows, self.AREAS))

    def geometry(self):
        return [self.desktop.x.geometry(w) for w in self.windows]


def wait(predicate, timeout, message=None, interval=POLL):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            if message:
                raise TimeoutError(message)
            return None
        time.sleep(interval)


def stop_group(process, grace=2.0):
    if process is None or process.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(grace)
            return
        except subprocess.TimeoutExpired:
            pass
