"""Window manager requests: what a user does with the frame and the taskbar.

`xdotool windowclose` destroys the client window (XDestroyWindow): the program never hears a close request
and may keep running windowless. A user's close is _NET_CLOSE_WINDOW to the window manager, which then
sends WM_DELETE_WINDOW; `close()` does that.
"""

from . import xlib
from .timing import wait_until


class WindowManagerRequests:
    """Mixed into Desktop; needs _x, window_manager, xdotool and the WindowQueries."""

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
