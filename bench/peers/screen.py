"""Counts the frames each window really shows: reads the inputs' index strip off the screen, many times a second."""

import bisect
import threading
import time

import inputs
import xscreen

# Green above half: a white column (the strip is black and white, and green carries most of the luma).
_BRIGHT = bytes(0 if v <= 128 else 1 for v in range(256))


def picture_area(window, clip, letterbox):
    """Where the picture lies on the screen: letterboxed inside the window, or stretched over it."""
    x, y, w, h = window
    if not letterbox:
        return window
    if w * clip.height > h * clip.width:
        pw = h * clip.width // clip.height
        return x + (w - pw) // 2, y, pw, h
    ph = w * clip.height // clip.width
    return x, y + (h - ph) // 2, w, ph


def read_strip(green, columns=inputs.STRIP_COLUMNS):
    """The index a frame's strip carries, from the green bytes of one screen row across the picture, or None.

    The white markers must sit at both edges of the picture and every column must be one colour across its
    middle half: anything else (a dialog, an empty window, a half-scaled edge) is no reading rather than a
    wrong one."""
    bits = green.translate(_BRIGHT)
    n = len(bits)
    x0, x1 = bits.find(1), bits.rfind(1)
    if n < 4 * columns or x0 < 0 or x0 > n // 50 or x1 < n - 1 - n // 50:
        return None
    width = (x1 - x0 + 1) / columns
    value = 0
    for c in range(columns):
        left, right = int(x0 + (c + 0.25) * width), int(x0 + (c + 0.75) * width)
        bit = bits[(left + right) // 2]
        if bits[left] != bit or bits[right] != bit:
            return None
        if c in (0, columns - 1):
            if not bit:
                return None
        else:
            value = (value << 1) | bit
    # All white is something bright over the strip (a box, a white picture), never an index: no input is
    # 4095 frames long.
    return None if value == (1 << (columns - 2)) - 1 else value


class FrameCounter(threading.Thread):
    """Reads the strip in every window at a steady rate (one thin screen read when one row crosses every
    window's strip, so one moment; else one read per window, back to back), and keeps
    the distinct indices each window showed, the first time each showed one, and both indices of every read
    where both could be read."""

    def __init__(self, display, pictures, frames, rate):
        super().__init__(daemon=True)
        self.pictures = pictures  # name -> (x, y, w, h) of the picture on the screen
        self.frames = frames
        self.period = 1.0 / rate
        ranges = {name: (y, y + max(1, h // inputs.STRIP_SHARE)) for name, (x, y, w, h) in pictures.items()}
        top, bottom = max(r[0] for r in ranges.values()), min(r[1] for r in ranges.values())
        if bottom - top >= 3:
            # One screen row crosses every window's strip: one read of it sees all windows at one moment.
            groups = {(top + bottom) // 2: list(pictures)}
        else:
            # Strips at different heights (a letterboxed second window): one thin read each, back to back,
            # rather than one tall read that would cost the X server far more.
            groups = {}
            for name, (a, b) in ranges.items():
                groups.setdefault((a + b) // 2, []).append(name)
        self._reads = []
        for row, names in groups.items():
            left = min(pictures[n][0] for n in names)
            right = max(pictures[n][0] + pictures[n][2] for n in names)
            self._reads.append((xscreen.ShmRows(display, left, row, right - left, 1), left, names))
        self.seen = {name: set() for name in pictures}
        self.first = {}
        self.first_seen = {name: {} for name in pictures}  # name -> index -> the first read that saw it
        self.out_of_range = 0
        self.pairs = []  # (main, mirror) indices of one read
        self.reads = 0
        self.started = self.ended = None
        self._stopping = threading.Event()

    def run(self):
        self.started = time.monotonic()
        tick = self.started
        try:
            while not self._stopping.is_set():
                self._read_once(time.monotonic())
                tick += self.period
                pause = tick - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
                else:
                    tick = time.monotonic()  # behind: read again at once, no burst to catch up
        finally:
            self.ended = time.monotonic()
            self._close()

    def _close(self):
        for shm, _, _ in self._reads:
            shm.close()

    def _read_once(self, now):
        rows = [(shm.read(), left, names) for shm, left, names in self._reads]
        if any(row is None for row, _, _ in rows):
            return
        self.reads += 1
        found = {}
        for row, left, names in rows:
            for name in names:
                x, _, w, _ = self.pictures[name]
                start = 4 * (x - left)
                index = read_strip(row[0][start + 1:start + 4 * w:4])
                if index is None:
                    continue
                if index >= self.frames:
                    self.out_of_range += 1
                    continue
                found[name] = index
                self.seen[name].add(index)
                self.first_seen[name].setdefault(index, now)
                self.first.setdefault(name, now)
        if "main" in found and "mirror" in found:
            self.pairs.append((found["main"], found["mirror"]))

    def stop(self):
        if not self.is_alive() and self.started is None:
            self._close()  # never started
            return
        self._stopping.set()
        self.join(5)

    def reads_per_second(self):
        span = (self.ended or time.monotonic()) - (self.started or time.monotonic())
        return self.reads / span if span > 0 else 0.0

    def shown(self):
        return {name: len(indices) for name, indices in self.seen.items()}

    def missing(self):
        """The frame indices each window never showed, as [first, last] runs: where in the play frames were lost."""
        runs = {}
        for name, indices in self.seen.items():
            found = []
            for index in range(self.frames):
                if index in indices:
                    continue
                if found and found[-1][1] == index - 1:
                    found[-1][1] = index
                else:
                    found.append([index, index])
            runs[name] = found
        return runs

    def mirror_lags(self):
        """How many frames the mirror was behind the main window at each paired read, counted in frames the
        main window showed (a frame the decoder dropped is no frame of lag)."""
        shown = sorted(self.seen.get("main", ()))
        return [bisect.bisect_left(shown, main) - bisect.bisect_left(shown, mirror) for main, mirror in self.pairs]

    def showing(self, name):
        return name in self.first
