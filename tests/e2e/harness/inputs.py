"""Keyboard and mouse through xdotool (XTest): what the program sees from a real keyboard and mouse."""

import re


class Input:
    """Mixed into Desktop; needs _run."""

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
