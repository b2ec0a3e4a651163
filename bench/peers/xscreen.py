"""The few libX11 calls the bench needs, through ctypes: window lookup and pixel reads.

Polling every 10 ms through one in-process connection costs microseconds per query, where forking
xwininfo or import would cost tens of milliseconds and blur the timings being measured.
"""

import ctypes
import ctypes.util

_lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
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


def _declare(name, restype, *argtypes):
    function = getattr(_lib, name)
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
_XGetImage = _declare("XGetImage", ctypes.POINTER(_Image), _p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                      ctypes.c_uint, ctypes.c_ulong, ctypes.c_int)
_XSync = _declare("XSync", ctypes.c_int, _p, ctypes.c_int)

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

    def grab(self, x, y, width, height):
        """The root's pixels in that rectangle as rows of BGRX bytes, read in one request: one moment."""
        _last_error[0] = 0
        image = _XGetImage(self._d, self.root, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                raise RuntimeError(f"expected a 32-bit screen, got {img.bits_per_pixel} bits per pixel")
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            return [data[r * img.bytes_per_line:r * img.bytes_per_line + 4 * width] for r in range(height)]
        finally:
            # What XDestroyImage does for an image from XGetImage.
            if image.contents.data:
                _XFree(image.contents.data)
            _XFree(image)


def colourful_share(row, step=4):
    """The share of pixels in a BGRX row that are strongly coloured (test-pattern bars, not black, grey or
    white: neither an empty video area nor a dialog box)."""
    total = hits = 0
    for i in range(0, len(row) - 3, 4 * step):
        b, g, r = row[i], row[i + 1], row[i + 2]
        total += 1
        if max(b, g, r) - min(b, g, r) > 80:
            hits += 1
    return hits / total if total else 0.0


def read_bars(row, columns):
    """The number a frame of the lag clip carries, read from one BGRX row, or None.

    The clip shows `columns` vertical bars: the first and the last always white (they mark where the picture
    starts and ends inside the window, letterboxed or stretched), the others the bits of the frame's index,
    most significant first."""
    lum = [row[i + 1] for i in range(0, len(row) - 3, 4)]
    bright = [i for i, v in enumerate(lum) if v > 128]
    if not bright:
        return None
    x0, x1 = bright[0], bright[-1]
    width = (x1 - x0 + 1) / columns
    if width < 4:
        return None
    value = 0
    for c in range(1, columns - 1):
        centre = int(x0 + (c + 0.5) * width)
        value = (value << 1) | (1 if lum[centre] > 128 else 0)
    return value
