"""Screenshots, a text dump of the desktop, and the artifacts kept when a test fails."""

import os
import re
import shutil
import sys
import tempfile

from .image import parse_ppm


class Diagnostics:
    """Mixed into Desktop; needs _run, xvfb, openbox, apps, _folder and the WindowQueries."""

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
