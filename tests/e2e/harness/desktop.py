"""A private X desktop (Xvfb, RandR monitors, openbox) that end-to-end tests drive as a user would.

Desktop brings the pieces together: the server (xserver), the window manager (openbox), and what a test does
with them, one concern a module: monitors, window queries (windows), input (inputs), window manager requests
(wm_requests), pictures and failure dumps (diagnostics).
"""

import os
import shutil
import subprocess
import tempfile
import time

from . import xlib
from .diagnostics import Diagnostics
from .inputs import Input
from .monitors import Monitors
from .openbox import start_openbox, wait_managing
from .programs import App, terminate_group
from .timing import scaled, wait_until
from .windows import WindowQueries
from .wm_requests import WindowManagerRequests
from .xserver import start_xvfb


class Desktop(Monitors, WindowQueries, Input, WindowManagerRequests, Diagnostics):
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
        self.xvfb, self.display = start_xvfb(self._folder, self.screen_size, self.depth)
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
            wm_started = time.monotonic()
            self.openbox = start_openbox(self._folder, self.env)
            wait_managing(self.openbox, self._folder, self._x)
            self.wm_ready_seconds = time.monotonic() - wm_started
        self.startup_seconds = time.monotonic() - started
        return self

    def shutdown(self):
        """Ends every program, the window manager and the server; removes the temp folder. Idempotent."""
        for app in self.apps:
            app.kill()
        if self._x is not None:
            self._x.close()
            self._x = None
        terminate_group(self.openbox)
        terminate_group(self.xvfb)
        if self._folder and os.path.isdir(self._folder):
            shutil.rmtree(self._folder, ignore_errors=True)
        self._folder = None

    @property
    def folder(self):
        """The desktop's temp folder, removed with it: a place for its programs' files."""
        return self._folder

    def pids(self):
        """Every process id this desktop started, for checks that nothing outlives it."""
        return [p.pid for p in (self.xvfb, self.openbox) if p is not None] + [a.pid for a in self.apps]

    def _run(self, argv, timeout=10, check=True, input=None):
        result = subprocess.run(argv, env=self.env, input=input, capture_output=True, timeout=scaled(timeout))
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): "
                               f"{result.stderr.decode(errors='replace')}")
        return result

    # ---- programs ----

    def launch(self, argv, env=None, cwd=None, name=None):
        """Starts a program on this display; extra env entries are added to the desktop's environment."""
        name = name or f"app{len(self.apps)}-{os.path.basename(str(argv[0]))}"
        app = App(argv, dict(self.env, **(env or {})), self._folder, name, cwd)
        self.apps.append(app)
        return app

    # ---- waiting ----

    def wait_until(self, predicate, timeout=10.0, message="condition not reached"):
        """wait_until with this desktop's dump in the failure message."""
        return wait_until(predicate, timeout, message, self.dump)
