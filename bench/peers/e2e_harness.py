"""The parts of the e2e harness (tests/e2e/harness) the bench shares: the libX11 binding, the X server's start
and the wait for the window manager. Import them from here so that the harness is loaded once, as a package."""

import os
import sys

_E2E = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
if _E2E not in sys.path:
    sys.path.insert(0, _E2E)

from harness import openbox, xlib, xserver  # noqa: E402

__all__ = ["openbox", "xlib", "xserver"]
