"""Drives the real BivoraMediaPlayer binary on a harness Desktop, as a user would.

The program appends one line per handler run and per box shown to the file named by BIVORA_TEST_TRACE;
tests read it to learn what a box said, and read everything else (windows, pixels) from the X server.
"""

import os
import subprocess
import tempfile

from harness import wait_until

MAIN_TITLE = "BivoraPlayer - monitor principale"
MIRROR_TITLE = "BivoraPlayer - monitor secondario"
APP_TITLE = "BivoraMediaPlayer"
TWO_MONITORS = [(1920, 1080, 0, 0), (1280, 1024, 1920, 0)]

# Access letters of the menu, level by level, as a user types them.
MENU_KEYS = {
    "Apri Video": ["a"],
    "Play": ["r", "p"],
    "Pausa": ["r", "a"],
    "Stop": ["r", "s"],
    "Conta monitor del pc": ["c"],
    "About BivoraPlayer": ["b"],
    "Esci": ["e"],
}


def player_binary():
    path = os.environ.get("BIVORA_PLAYER")
    if not path:
        build = os.environ.get("BIVORA_BUILD_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "build")
        path = os.path.join(build, "BivoraMediaPlayer")
    return path


def make_test_media():
    """A new folder holding tests/media/make-media's clips; the caller removes it."""
    folder = tempfile.mkdtemp(prefix="bivora-e2e-media-")
    source = os.environ.get("BIVORA_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
    subprocess.run([os.path.join(source, "tests", "media", "make-media"), folder], check=True)
    return folder


class Dialog:
    def __init__(self, line):
        # dialog <kind> caption=<caption> text=<text with \n and \r escaped>
        head, _, text = line.partition(" text=")
        parts = head.split(" ", 2)
        self.kind = parts[1]
        self.caption = parts[2][len("caption="):] if len(parts) > 2 else ""
        self.text = text.replace("\\n", "\n").replace("\\r", "\r")

    def __repr__(self):
        return f"Dialog({self.kind!r}, {self.caption!r}, {self.text!r})"


class Player:
    def __init__(self, desktop, env=None, wait=True, launcher=()):
        """launcher: a command line the player runs under (prlimit and its options, say)."""
        self.desktop = desktop
        self._folder = tempfile.mkdtemp(prefix="player-", dir=desktop.folder)
        self.trace_path = os.path.join(self._folder, "trace.txt")
        self.app = desktop.launch([*launcher, player_binary()],
                                  env=dict({"BIVORA_TEST_TRACE": self.trace_path}, **(env or {})), name="player")
        self.main = self.mirror = None
        if wait:
            self.wait_windows()

    def wait_windows(self, timeout=15):
        self.main = self.desktop.wait_window(MAIN_TITLE, timeout)
        self.mirror = self.desktop.wait_window(MIRROR_TITLE, timeout)
        # The window manager frames the windows a few ms after mapping; wait until the frame is settled.
        self.desktop.wait_until(lambda: self.desktop.frame_geometry(self.main)[2:] == (502, 319),
                                message="the main window's frame did not settle at 502x319")
        return self.main, self.mirror

    # ---- what the program reported ----

    def trace(self):
        try:
            with open(self.trace_path, encoding="utf-8", errors="replace") as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def count(self, line):
        return self.trace().count(line)

    def shared_mappings(self):
        """(name, bytes) of each shared writable mapping the program holds: shared-memory images and the like."""
        found = []
        with open(f"/proc/{self.app.pid}/maps") as maps:
            for line in maps:
                fields = line.split(maxsplit=5)
                if fields[1] == "rw-s":
                    start, end = (int(a, 16) for a in fields[0].split("-"))
                    found.append((fields[5].strip() if len(fields) > 5 else "", end - start))
        return found

    def dialogs(self, kind=None):
        found = [Dialog(l) for l in self.trace() if l.startswith("dialog ")]
        return [d for d in found if kind is None or d.kind == kind]

    def wait_trace(self, line, count=1, timeout=10):
        return self.desktop.wait_until(lambda: self.count(line) >= count, timeout,
                                       f"the program did not report {line!r} {count} time(s); trace: {self.trace()}")

    def wait_dialog(self, kind, count=1, timeout=10):
        """The newest box of this kind once `count` of them were shown, and its window on screen."""
        self.desktop.wait_until(lambda: len(self.dialogs(kind)) >= count, timeout,
                                f"no {kind} box was shown; trace: {self.trace()}")
        dialog = self.dialogs(kind)[count - 1]
        return dialog, self.wait_box(dialog.caption, timeout)

    def wait_box(self, caption, timeout=10):
        """The box titled caption once it is on screen and, with a window manager, has the focus."""
        window = self.desktop.wait_window(caption, timeout)
        if self.desktop.window_manager:
            # Mapped is not yet focused: a key pressed before the window manager hands the box the focus
            # goes to the window behind it (seen on a loaded two-core machine).
            self.desktop.wait_until(lambda: self.desktop.active_window() == window, timeout,
                                    f"the box {caption!r} did not take the focus")
        return window

    # ---- acting as a user ----

    def client_centre(self, window):
        x, y, w, h = self.desktop.client_geometry(window)
        return x + w // 2, y + h // 2

    def open_menu(self, window, at=None):
        """Right-clicks the window's client area (its centre by default) and returns the menu's rectangle."""
        before = {w for w, _ in self.desktop.popups()}
        opened = self.count("menu opened")
        x, y = at or self.client_centre(window)
        self.desktop.right_click(x, y)
        self.wait_trace("menu opened", opened + 1)
        return self.desktop.wait_until(
            lambda: next((g for w, g in self.desktop.popups() if w not in before), None),
            message="no menu appeared")

    def choose(self, command, window=None):
        """Opens the menu over a window (the main one by default) and chooses a command with its letters."""
        self.open_menu(window or self.main)
        self.desktop.key(*MENU_KEYS[command])

    def open_file(self, path):
        """Apri Video, the path typed into the file dialog's name field, Return. Returns once the dialog
        has been answered; what follows (boxes, playback) is the caller's to wait for."""
        opened = self.count("dialog open-file")
        self.choose("Apri Video")
        self.wait_trace("dialog open-file", opened + 1)
        self.desktop.wait_until(lambda: self.desktop.active_window() not in (None, self.main, self.mirror),
                                message="the file dialog did not take the focus")
        self.desktop.key("ctrl+a")
        self.desktop.type_text(path)
        self.desktop.key("Return")

    def open_and_play(self, path):
        """Opens a playable file, OK on "Buffer inizializzato...", Yes on "Avviare la riproduzione?"."""
        running = self.count("graph running")
        informations = len(self.dialogs("information"))
        confirmations = len(self.dialogs("confirmation"))
        self.open_file(path)
        self.wait_dialog("information", informations + 1)
        self.desktop.key("Return")
        self.wait_dialog("confirmation", confirmations + 1)
        self.desktop.key("Return")
        self.wait_trace("graph running", running + 1)
        self.desktop.wait_until(lambda: self.desktop.active_window() == self.main,
                                message="the main window did not come back")

    def quit(self, timeout=15):
        """Chooses Esci and returns the exit code."""
        self.choose("Esci")
        return self.app.wait_exit(timeout)
