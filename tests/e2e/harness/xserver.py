"""The private X server: Xvfb on a display number it picks itself.

- `Xvfb -displayfd` picks a free display number, so Desktops in parallel processes never collide.
- Without `-noreset` the RandR monitors vanish when the last client disconnects.
"""

import os
import select
import subprocess
import time

from .logs import read_log
from .programs import terminate_group
from .timing import scaled


def start_xvfb(folder, screen_size, depth):
    """Starts Xvfb with one screen of screen_size and depth, logging to folder/xvfb.log; returns
    (process, display name) once the server has reported its display, or ends it and raises."""
    read_end, write_end = os.pipe()
    log = open(os.path.join(folder, "xvfb.log"), "wb")
    w, h = screen_size
    try:
        process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{w}x{h}x{depth}", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            start_new_session=True)
    finally:
        os.close(write_end)
        log.close()
    number = b""
    try:
        deadline = time.monotonic() + scaled(20)
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                raise RuntimeError(f"Xvfb did not report its display\n{read_log(folder, 'xvfb.log')}")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb exited before it was ready\n{read_log(folder, 'xvfb.log')}")
            number += chunk
    except BaseException:
        terminate_group(process)
        raise
    finally:
        os.close(read_end)
    return process, f":{int(number)}"

