"""The bench's view of the X server: its players' windows, and pixel reads through MIT-SHM.

Window queries come from the e2e harness's libX11 binding (tests/e2e/harness/xlib.py), one in-process
connection whose queries cost microseconds where forking xwininfo or import would cost tens of milliseconds
and blur the timings being measured. Reading the screen hundreds of times a second goes through MIT-SHM
(ShmRows): the server writes the pixels straight into memory this process maps, with no copy through the
socket.
"""

import ctypes
import ctypes.util

from e2e_harness import xlib

_ext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
_p = ctypes.c_void_p
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class _Image(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", _p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
        ("obdata", _p), ("funcs", _p * 6),
    ]


class _ShmSegment(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", _p), ("readOnly", ctypes.c_int)]


_declare = xlib.declare
_XFree = _declare("XFree", ctypes.c_int, _p)
_XSync = _declare("XSync", ctypes.c_int, _p, ctypes.c_int)
_XDefaultVisual = _declare("XDefaultVisual", _p, _p, ctypes.c_int)
_XDefaultDepth = _declare("XDefaultDepth", ctypes.c_int, _p, ctypes.c_int)
_XShmQueryExtension = _declare("XShmQueryExtension", ctypes.c_int, _p, lib=_ext)
_XShmCreateImage = _declare("XShmCreateImage", ctypes.POINTER(_Image), _p, _p, ctypes.c_uint, ctypes.c_int, _p,
                            ctypes.POINTER(_ShmSegment), ctypes.c_uint, ctypes.c_uint, lib=_ext)
_XShmAttach = _declare("XShmAttach", ctypes.c_int, _p, ctypes.POINTER(_ShmSegment), lib=_ext)
_XShmDetach = _declare("XShmDetach", ctypes.c_int, _p, ctypes.POINTER(_ShmSegment), lib=_ext)
_XShmGetImage = _declare("XShmGetImage", ctypes.c_int, _p, xlib.Window, ctypes.POINTER(_Image), ctypes.c_int,
                         ctypes.c_int, ctypes.c_ulong, lib=_ext)
_shmget = _declare("shmget", ctypes.c_int, ctypes.c_int, ctypes.c_size_t, ctypes.c_int, lib=_libc)
_shmat = _declare("shmat", _p, ctypes.c_int, _p, ctypes.c_int, lib=_libc)
_shmdt = _declare("shmdt", ctypes.c_int, _p, lib=_libc)
_shmctl = _declare("shmctl", ctypes.c_int, ctypes.c_int, ctypes.c_int, _p, lib=_libc)
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0


class Screen(xlib.Connection):
    """The main thread's connection: the window manager's readiness and the players' windows."""

    def __init__(self, display_name):
        try:
            super().__init__(display_name)
        except xlib.XError as error:
            raise RuntimeError(str(error)) from None

    def active_window(self):
        return self.window_property(self.root, "_NET_ACTIVE_WINDOW")

    def wm_ready(self):
        check = self.window_property(self.root, "_NET_SUPPORTING_WM_CHECK")
        # EWMH: the check window points at itself once the manager is fully set up.
        return bool(check) and self.window_property(check, "_NET_SUPPORTING_WM_CHECK") == check

    def _children(self, window):
        tree = self.tree(window)
        return tree[1] if tree else []

    def viewable(self, window):
        attributes = self.attributes(window)
        return attributes is not None and attributes.map_state == xlib.IS_VIEWABLE

    def clients(self):
        """Managed top-level client windows (those with WM_STATE), directly under the root or one frame down."""
        found = []
        for top in self._children(self.root):
            if self.property(top, "WM_STATE") is not None:
                found.append(top)
                continue
            for child in self._children(top):
                if self.property(child, "WM_STATE") is not None:
                    found.append(child)
        return found

    def geometry(self, window):
        """(x, y, width, height) of the window on the root, or None when it is gone."""
        attributes = self.attributes(window)
        position = self.root_position(window) if attributes is not None else None
        if position is None:
            return None
        return position[0], position[1], attributes.width, attributes.height

    def find(self, title):
        """The viewable client windows titled title."""
        return [w for w in self.clients() if self.title(w) == title and self.viewable(w)]


class ShmRows:
    """Reads one fixed rectangle of the root window (a few rows) again and again through MIT-SHM, on a
    connection of its own (the reader's thread)."""

    def __init__(self, display_name, x, y, width, height):
        self._x = Screen(display_name)
        d = self._x.handle
        if not _XShmQueryExtension(d):
            self._x.close()
            raise RuntimeError("the X server has no MIT-SHM")
        self.root = self._x.root
        self.x, self.y, self.width, self.height = x, y, width, height
        self._segment = _ShmSegment()
        self._image = _XShmCreateImage(d, _XDefaultVisual(d, 0), _XDefaultDepth(d, 0), Z_PIXMAP, None,
                                       ctypes.byref(self._segment), width, height)
        img = self._image.contents
        if img.bits_per_pixel != 32:
            raise RuntimeError(f"expected a 32-bit screen, got {img.bits_per_pixel} bits per pixel")
        self._size = img.bytes_per_line * height
        self._stride = img.bytes_per_line
        self._segment.shmid = _shmget(IPC_PRIVATE, self._size, IPC_CREAT | 0o600)
        if self._segment.shmid < 0:
            raise OSError(ctypes.get_errno(), "shmget")
        self._segment.shmaddr = _shmat(self._segment.shmid, None, 0)
        img.data = self._segment.shmaddr
        self._segment.readOnly = 0
        _XShmAttach(d, ctypes.byref(self._segment))
        _XSync(d, 0)
        # Marked for removal now: the segment goes when both sides have detached, even if the bench is killed.
        _shmctl(self._segment.shmid, IPC_RMID, None)

    def read(self):
        """The rectangle's rows of BGRX bytes, all from one request (one moment), or None."""
        try:
            d = self._x.handle
        except xlib.XError:
            return None
        if not _XShmGetImage(d, self.root, self._image, self.x, self.y, ALL_PLANES):
            return None
        data = ctypes.string_at(self._segment.shmaddr, self._size)
        return [data[r * self._stride:r * self._stride + 4 * self.width] for r in range(self.height)]

    def close(self):
        if self._image:
            try:
                d = self._x.handle
                _XShmDetach(d, ctypes.byref(self._segment))
                _XSync(d, 0)
            except xlib.XError:
                pass
            _shmdt(self._segment.shmaddr)
            self._image.contents.data = None
            _XFree(self._image)
            self._image = None
            self._x.close()
