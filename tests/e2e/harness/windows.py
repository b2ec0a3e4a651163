"""Queries on the window tree: top-level clients, popups, titles, geometry, properties, the active window.

openbox's frame around a normal window is 1 px left, right, 20 px top (title bar), 5 px bottom
(_NET_FRAME_EXTENTS = 1, 1, 20, 5); the frame is a direct child of the root window. `xdotool
getwindowgeometry` adds the frame offset twice; geometry here comes from the window tree itself.
"""

import re

from . import xlib
from .timing import wait_until


def _title_matches(pattern, title):
    if title is None:
        return False
    if isinstance(pattern, re.Pattern):
        return pattern.fullmatch(title) is not None
    return title == pattern


class WindowQueries:
    """Mixed into Desktop; needs _x (an xlib.Connection), window_manager and dump."""

    def _client_of(self, window):
        """The client window of a top-level (itself without a window manager, or the child carrying WM_STATE
        under a frame), or None."""
        if self._x.property(window, "WM_STATE") is not None:
            return window
        tree = self._x.tree(window)
        if tree:
            for child in tree[1]:
                if self._x.property(child, "WM_STATE") is not None:
                    return child
        return None

    def windows(self):
        """[(id, title, mapped)] of the top-level client windows, bottom to top of the stacking order.

        Under openbox these are the clients inside the frames (and withdrawn windows, unmapped); without a
        window manager, the named top-levels that are not override-redirect popups."""
        tree = self._x.tree(self._x.root)
        if not tree:
            return []
        result = []
        for top in tree[1]:
            attributes = self._x.attributes(top)
            if attributes is None or attributes.override_redirect:
                continue
            client = self._client_of(top)
            if client is None:
                if self.window_manager or self._x.title(top) is None:
                    continue
                client = top
            client_attributes = self._x.attributes(client) if client != top else attributes
            if client_attributes is None:
                continue
            mapped = attributes.map_state == xlib.IS_VIEWABLE and client_attributes.map_state == xlib.IS_VIEWABLE
            result.append((client, self._x.title(client), mapped))
        return result

    def popups(self):
        """[(id, (x, y, w, h))] of the mapped override-redirect windows: open menus, tooltips, drop-downs."""
        tree = self._x.tree(self._x.root)
        found = []
        for top in tree[1] if tree else []:
            attributes = self._x.attributes(top)
            if attributes and attributes.override_redirect and attributes.map_state == xlib.IS_VIEWABLE \
                    and attributes.width > 1 and attributes.height > 1:
                found.append((top, (attributes.x, attributes.y, attributes.width, attributes.height)))
        return found

    def find_windows(self, title, visible=True):
        return [w for w, t, mapped in self.windows() if _title_matches(title, t) and (mapped or not visible)]

    def wait_window(self, title, timeout=10.0, visible=True):
        """The id of the (topmost) window whose title is title (exact, or a compiled regex's full match)."""
        found = wait_until(lambda: self.find_windows(title, visible), timeout,
                           f"no {'visible ' if visible else ''}window titled {title!r}", self.dump)
        return found[-1]

    def wait_gone(self, title, timeout=10.0):
        """Waits until no visible window has this title (closed, hidden or minimized)."""
        wait_until(lambda: not self.find_windows(title, True), timeout,
                   f"a window titled {title!r} is still visible", self.dump)

    def title(self, window):
        return self._x.title(window)

    def is_visible(self, window):
        attributes = self._x.attributes(window)
        if attributes is None or attributes.map_state != xlib.IS_VIEWABLE:
            return False
        return True

    def _frame_of(self, window):
        """The ancestor of window that is a child of the root (the WM frame, or the window itself)."""
        current = window
        while True:
            tree = self._x.tree(current)
            if tree is None:
                raise LookupError(f"window {window:#x} is gone")
            parent = tree[0]
            if parent == self._x.root or parent == 0:
                return current
            current = parent

    def frame_geometry(self, window):
        """(x, y, w, h) of the outer frame, decorations included, in root coordinates."""
        frame = self._frame_of(window)
        attributes = self._x.attributes(frame)
        if attributes is None:
            raise LookupError(f"window {window:#x} is gone")
        border = attributes.border_width
        return attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border

    def client_geometry(self, window):
        """(x, y, w, h) of the client area in root coordinates."""
        attributes = self._x.attributes(window)
        position = self._x.root_position(window)
        if attributes is None or position is None:
            raise LookupError(f"window {window:#x} is gone")
        return position[0], position[1], attributes.width, attributes.height

    def frame_extents(self, window):
        """(left, right, top, bottom) decoration sizes that the window manager reports, or None."""
        value = self._x.property(window, "_NET_FRAME_EXTENTS")
        return tuple(value[2]) if value and len(value[2]) == 4 else None

    def wm_state(self, window):
        """The set of _NET_WM_STATE atom names on the window (empty when none or gone)."""
        value = self._x.property(window, "_NET_WM_STATE")
        if not value or value[1] != 32:
            return set()
        return {self._x.atom_name(atom) for atom in value[2]}

    def window_types(self, window):
        """The _NET_WM_WINDOW_TYPE atom names of a window, most wanted first."""
        value = self._x.property(window, "_NET_WM_WINDOW_TYPE")
        return [self._x.atom_name(atom) for atom in value[2]] if value else []

    def property(self, window, name):
        """(type, format, items) of any property of a window, or None."""
        return self._x.property(window, name)

    def active_window(self):
        """The active client window (the WM's _NET_ACTIVE_WINDOW, or the input focus without a WM), or None."""
        if self.window_manager:
            return self._x.window_property(self._x.root, "_NET_ACTIVE_WINDOW")
        focus = self._x.input_focus()
        return focus if focus > 1 else None

    def root_property(self, name):
        return self._x.property(self._x.root, name)
