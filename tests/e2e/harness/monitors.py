"""RandR monitors on the desktop's one virtual output: listed, plugged in and unplugged."""

import re

from .timing import wait_until


class Monitors:
    """Mixed into Desktop; needs screen_size, _monitor_names, _next_monitor and _run."""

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
