"""The few libX11 calls the bench needs, through ctypes: window lookup and pixel reads.

Polling every 10 ms through one in-process connection costs microseconds per query, where forking
xwininfo or import would cost tens of milliseconds and blur the timings being measured. Reading the
screen hundreds of times a second goes through MIT-SHM (ShmRows): the server writes the pixels straight
into memory this process maps, with no copy through the socket.
"""

import ctypes
import ctypes.util

_lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_ext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
# The screen reader runs in a thread with a connection of its own, beside the main thread's.
_lib.XInitThreads()
_p = ctypes.c_void_p
Window = ctypes.c_ulong
Atom = ctypes.c_ulong
IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class _Attributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", _p), ("root", Window),
        ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int), ("screen", _p),
    ]


class _Image(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", _p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
        ("obdata", _p), ("funcs", _p * 6),
    ]


class _Error(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", _p), ("resourceid", ctypes.c_ulong),
                ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


class _ShmSegment(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", _p), ("readOnly", ctypes.c_int)]


def _declare(name, restype, *argtypes, lib=_lib):
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_XOpenDisplay = _declare("XOpenDisplay", _p, ctypes.c_char_p)
_XCloseDisplay = _declare("XCloseDisplay", ctypes.c_int, _p)
_XDefaultRootWindow = _declare("XDefaultRootWindow", Window, _p)
_XInternAtom = _declare("XInternAtom", Atom, _p, ctypes.c_char_p, ctypes.c_int)
_XFree = _declare("XFree", ctypes.c_int, _p)
_XGetWindowProperty = _declare(
    "XGetWindowProperty", ctypes.c_int, _p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(_p))
_XGetWindowAttributes = _declare("XGetWindowAttributes", ctypes.c_int, _p, Window, ctypes.POINTER(_Attributes))
_XQueryTree = _declare("XQueryTree", ctypes.c_int, _p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                       ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint))
_XTranslateCoordinates = _declare(
    "XTranslateCoordinates", ctypes.c_int, _p, Window, Window, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window))
_XSync = _declare("XSync", ctypes.c_int, _p, ctypes.c_int)
_XDefaultVisual = _declare("XDefaultVisual", _p, _p, ctypes.c_int)
_XDefaultDepth = _declare("XDefaultDepth", ctypes.c_int, _p, ctypes.c_int)
_XShmQueryExtension = _declare("XShmQueryExtension", ctypes.c_int, _p, lib=_ext)
_XShmCreateImage = _declare("XShmCreateImage", ctypes.POINTER(_Image), _p, _p, ctypes.c_uint, ctypes.c_int, _p,
                            ctypes.POINTER(_ShmSegment), ctypes.c_uint, ctypes.c_uint, lib=_ext)
_XShmAttach = _declare("XShmAttach", ctypes.c_int, _p, ctypes.POINTER(_ShmSegment), lib=_ext)
_XShmDetach = _declare("XShmDetach", ctypes.c_int, _p, ctypes.POINTER(_ShmSegment), lib=_ext)
_XShmGetImage = _declare("XShmGetImage", ctypes.c_int, _p, Window, ctypes.POINTER(_Image), ctypes.c_int, ctypes.c_int,
                         ctypes.c_ulong, lib=_ext)
_shmget = _declare("shmget", ctypes.c_int, ctypes.c_int, ctypes.c_size_t, ctypes.c_int, lib=_libc)
_shmat = _declare("shmat", _p, ctypes.c_int, _p, ctypes.c_int, lib=_libc)
_shmdt = _declare("shmdt", ctypes.c_int, _p, lib=_libc)
_shmctl = _declare("shmctl", ctypes.c_int, ctypes.c_int, ctypes.c_int, _p, lib=_libc)
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0

# Windows vanish between two queries routinely (a player closing): record the error, never exit.
_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, _p, ctypes.POINTER(_Error))
_last_error = [0]


@_HANDLER
def _on_error(display, event):
    _last_error[0] = event.contents.error_code
    return 0


_declare("XSetErrorHandler", _p, _HANDLER)(_on_error)


class Screen:
    def __init__(self, display_name):
        self._d = _XOpenDisplay(display_name.encode())
        if not self._d:
            raise RuntimeError(f"cannot open display {display_name}")
        self.root = _XDefaultRootWindow(self._d)
        self._atoms = {}

    def close(self):
        if self._d:
            _XCloseDisplay(self._d)
            self._d = None

    def _atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _XInternAtom(self._d, name.encode(), 0)
        return self._atoms[name]

    def _property(self, window, name):
        kind, fmt = Atom(), ctypes.c_int()
        count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), _p()
        _last_error[0] = 0
        status = _XGetWindowProperty(self._d, window, self._atom(name), 0, 1 << 16, 0, 0, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(rest), ctypes.byref(data))
        try:
            if status != 0 or _last_error[0] or kind.value == 0:
                return None
            if fmt.value == 8:
                return ctypes.string_at(data, count.value)
            return [v & 0xFFFFFFFF for v in (ctypes.c_long * count.value).from_address(data.value)]
        finally:
            if data:
                _XFree(data)

    def title(self, window):
        raw = self._property(window, "_NET_WM_NAME") or self._property(window, "WM_NAME")
        return raw.decode("utf-8", "replace") if isinstance(raw, bytes) else None

    def active_window(self):
        value = self._property(self.root, "_NET_ACTIVE_WINDOW")
        return value[0] if value else None

    def wm_ready(self):
        check = self._property(self.root, "_NET_SUPPORTING_WM_CHECK")
        return bool(check) and self._property(check[0], "_NET_SUPPORTING_WM_CHECK") == check

    def _children(self, window):
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        _last_error[0] = 0
        if not _XQueryTree(self._d, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                           ctypes.byref(count)) or _last_error[0]:
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            _XFree(children)
        return found

    def viewable(self, window):
        attributes = _Attributes()
        _last_error[0] = 0
        if not _XGetWindowAttributes(self._d, window, ctypes.byref(attributes)) or _last_error[0]:
            return False
        return attributes.map_state == IS_VIEWABLE

    def clients(self):
        """Managed top-level client windows (those with WM_STATE), directly under the root or one frame down."""
        found = []
        for top in self._children(self.root):
            if self._property(top, "WM_STATE") is not None:
                found.append(top)
                continue
            for child in self._children(top):
                if self._property(child, "WM_STATE") is not None:
                    found.append(child)
        return found

    def geometry(self, window):
        """(x, y, width, height) of the window on the root, or None when it is gone."""
        attributes = _Attributes()
        _last_error[0] = 0
        if not _XGetWindowAttributes(self._d, window, ctypes.byref(attributes)) or _last_error[0]:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        if not _XTranslateCoordinates(self._d, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                      ctypes.byref(child)) or _last_error[0]:
            return None
        return x.value, y.value, attributes.width, attributes.height

    def find(self, title):
        return [w for w in self.clients() if self.title(w) == title and self.viewable(w)]


class ShmRows:
    """Reads one fixed rectangle of the root window (a few rows) again and again through MIT-SHM."""

    def __init__(self, display_name, x, y, width, height):
        self._d = _XOpenDisplay(display_name.encode())
        if not self._d:
            raise RuntimeError(f"cannot open display {display_name}")
        if not _XShmQueryExtension(self._d):
            _XCloseDisplay(self._d)
            raise RuntimeError("the X server has no MIT-SHM")
        self.root = _XDefaultRootWindow(self._d)
        self.x, self.y, self.width, self.height = x, y, width, height
        self._segment = _ShmSegment()
        self._image = _XShmCreateImage(self._d, _XDefaultVisual(self._d, 0), _XDefaultDepth(self._d, 0), Z_PIXMAP,
                                       None, ctypes.byref(self._segment), width, height)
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
        _XShmAttach(self._d, ctypes.byref(self._segment))
        _XSync(self._d, 0)
        # Marked for removal now: the segment goes when both sides have detached, even if the bench is killed.
        _shmctl(self._segment.shmid, IPC_RMID, None)

    def read(self):
        """The rectangle's rows of BGRX bytes, all from one request (one moment), or None."""
        if not _XShmGetImage(self._d, self.root, self._image, self.x, self.y, ALL_PLANES):
            return None
        data = ctypes.string_at(self._segment.shmaddr, self._size)
        return [data[r * self._stride:r * self._stride + 4 * self.width] for r in range(self.height)]

    def close(self):
        if self._d:
            _XShmDetach(self._d, ctypes.byref(self._segment))
            _XSync(self._d, 0)
            _shmdt(self._segment.shmaddr)
            self._image.contents.data = None
            _XFree(self._image)
            _XCloseDisplay(self._d)
            self._d = None
