"""A thin ctypes binding to the few libX11 calls that the e2e harness and the peer bench need: queries and
window-manager requests.

Queries through one in-process connection cost microseconds, so the harness can poll every 10 ms without
forking xprop or xwininfo each time. Input still goes through xdotool (XTest), which is what a user's
keyboard and mouse look like to the program. The bench builds its MIT-SHM screen reader on `declare` and
`Connection.handle` (bench/peers/xscreen.py).

python3-xlib speaks the protocol itself and has no MIT-SHM, which the bench's screen reader needs; libX11
through ctypes serves both.
"""

import ctypes
import ctypes.util

_lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
# Before any other call: the bench's screen reader runs in a thread with a connection of its own.
_lib.XInitThreads()

Window = ctypes.c_ulong
Atom = ctypes.c_ulong

IS_VIEWABLE = 2
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CLIENT_MESSAGE = 33
ICONIC_STATE = 3
# EWMH source indication "pager": openbox honours requests from pagers and taskbars without focus-stealing rules,
# which is what a user clicking a taskbar entry or a close box amounts to.
SOURCE_PAGER = 2


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resourceid", ctypes.c_ulong),
        ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


def declare(name, restype, *argtypes, lib=_lib):
    """The C function name of lib (libX11 unless given) with its result and argument types set."""
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function



_p = ctypes.c_void_p
_XOpenDisplay = declare("XOpenDisplay", _p, ctypes.c_char_p)
_XCloseDisplay = declare("XCloseDisplay", ctypes.c_int, _p)
_XDefaultRootWindow = declare("XDefaultRootWindow", Window, _p)
_XInternAtom = declare("XInternAtom", Atom, _p, ctypes.c_char_p, ctypes.c_int)
_XGetAtomName = declare("XGetAtomName", ctypes.c_void_p, _p, Atom)
_XFree = declare("XFree", ctypes.c_int, _p)
_XGetWindowProperty = declare(
    "XGetWindowProperty", ctypes.c_int, _p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p))
_XGetWindowAttributes = declare("XGetWindowAttributes", ctypes.c_int, _p, Window,
                                 ctypes.POINTER(XWindowAttributes))
_XQueryTree = declare("XQueryTree", ctypes.c_int, _p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                       ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint))
_XTranslateCoordinates = declare(
    "XTranslateCoordinates", ctypes.c_int, _p, Window, Window, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window))
_XGetInputFocus = declare("XGetInputFocus", ctypes.c_int, _p, ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.c_int))
_XSendEvent = declare("XSendEvent", ctypes.c_int, _p, Window, ctypes.c_int, ctypes.c_long,
                       ctypes.POINTER(XEvent))
_XSync = declare("XSync", ctypes.c_int, _p, ctypes.c_int)
_XCreateSimpleWindow = declare("XCreateSimpleWindow", Window, _p, Window, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong)
_XMapWindow = declare("XMapWindow", ctypes.c_int, _p, Window)
_XUnmapWindow = declare("XUnmapWindow", ctypes.c_int, _p, Window)
_XDestroyWindow = declare("XDestroyWindow", ctypes.c_int, _p, Window)

# Xlib's default handlers print and exit the whole test process, on a window that vanished between two calls
# (routine while polling a program that closes windows) and on a server that died. Record the error instead.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, _p, ctypes.POINTER(XErrorEvent))
_IO_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, _p)
_IO_EXIT_HANDLER = ctypes.CFUNCTYPE(None, _p, _p)
_last_error = [0]
_broken = set()


@_ERROR_HANDLER
def _on_error(display, event):
    _last_error[0] = event.contents.error_code
    return 0


@_IO_HANDLER
def _on_io_error(display):
    _broken.add(display)
    return 0


@_IO_EXIT_HANDLER
def _on_io_exit(display, user_data):
    # Returning leaves the connection dead but the process alive; the harness then reports the lost server.
    _broken.add(display)


declare("XSetErrorHandler", _p, _ERROR_HANDLER)(_on_error)
declare("XSetIOErrorHandler", _p, _IO_HANDLER)(_on_io_error)
try:
    _set_io_exit = declare("XSetIOErrorExitHandler", None, _p, _IO_EXIT_HANDLER, _p)
except AttributeError:  # libX11 older than 1.7: a lost server still ends the process
    _set_io_exit = None


class XError(Exception):
    pass


class Connection:
    """One client connection to a display, used only from the thread that opened it."""

    def __init__(self, display_name):
        self._display = _XOpenDisplay(display_name.encode())
        if not self._display:
            raise XError(f"cannot open display {display_name}")
        if _set_io_exit is not None:
            _set_io_exit(self._display, _on_io_exit, None)
        self.root = _XDefaultRootWindow(self._display)
        self._atoms = {}
        self._names = {}

    def close(self):
        if self._display:
            if self._display not in _broken:
                _XCloseDisplay(self._display)
                # A server that died unnoticed breaks the close itself, which still frees the Display:
                # its address may come back for the next connection, which must not count as lost.
                _broken.discard(self._display)
            self._display = None

    def _check(self):
        if not self._display or self._display in _broken:
            raise XError("the X server connection is lost")

    @property
    def handle(self):
        """The Display pointer, for calls this module does not wrap; raises XError once the server is lost."""
        self._check()
        return self._display

    def atom(self, name):
        if name not in self._atoms:
            self._check()
            self._atoms[name] = _XInternAtom(self._display, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom):
        if atom not in self._names:
            self._check()
            pointer = _XGetAtomName(self._display, atom)
            if not pointer:
                return f"#{atom}"
            self._names[atom] = ctypes.string_at(pointer).decode("latin-1")
            _XFree(pointer)
        return self._names[atom]

    def property(self, window, name):
        """(type name, format, items) of a property, or None when absent or the window is gone.

        Items are bytes for format 8 and a list of ints for formats 16 and 32."""
        self._check()
        actual_type, actual_format = Atom(), ctypes.c_int()
        count, remaining, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        _last_error[0] = 0
        status = _XGetWindowProperty(self._display, window, self.atom(name), 0, 1 << 20, 0, 0,
                                     ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(count),
                                     ctypes.byref(remaining), ctypes.byref(data))
        try:
            if status != 0 or _last_error[0] or actual_type.value == 0:
                return None
            n = count.value
            if actual_format.value == 8:
                items = ctypes.string_at(data, n)
            elif actual_format.value == 16:
                items = list((ctypes.c_short * n).from_address(data.value))
            else:  # format 32 arrives as C longs
                items = [v & 0xFFFFFFFF for v in (ctypes.c_long * n).from_address(data.value)]
            return self.atom_name(actual_type.value), actual_format.value, items
        finally:
            if data:
                _XFree(data)

    def text_property(self, window, name):
        value = self.property(window, name)
        if value is None or value[1] != 8:
            return None
        encoding = "utf-8" if value[0] in ("UTF8_STRING", "COMPOUND_TEXT") else "latin-1"
        return value[2].decode(encoding, errors="replace")

    def window_property(self, window, name):
        value = self.property(window, name)
        if value is None or value[1] != 32 or not value[2]:
            return None
        return value[2][0] or None

    def title(self, window):
        title = self.text_property(window, "_NET_WM_NAME")
        return title if title is not None else self.text_property(window, "WM_NAME")

    def attributes(self, window):
        """XWindowAttributes, or None when the window is gone."""
        self._check()
        attributes = XWindowAttributes()
        _last_error[0] = 0
        if not _XGetWindowAttributes(self._display, window, ctypes.byref(attributes)) or _last_error[0]:
            return None
        return attributes

    def tree(self, window):
        """(parent, children bottom to top), or None when the window is gone."""
        self._check()
        root, parent = Window(), Window()
        children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
        _last_error[0] = 0
        if not _XQueryTree(self._display, window, ctypes.byref(root), ctypes.byref(parent),
                           ctypes.byref(children), ctypes.byref(count)) or _last_error[0]:
            return None
        result = [children[i] for i in range(count.value)]
        if children:
            _XFree(children)
        return parent.value, result

    def root_position(self, window):
        """Absolute (x, y) of the window's origin, or None when it is gone."""
        self._check()
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        _last_error[0] = 0
        if not _XTranslateCoordinates(self._display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                      ctypes.byref(child)) or _last_error[0]:
            return None
        return x.value, y.value

    def input_focus(self):
        self._check()
        window, revert = Window(), ctypes.c_int()
        _XGetInputFocus(self._display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def send_client_message(self, window, message_type, data, to_root=True):
        """A 32-bit client message about `window`, sent to the root for the window manager (as EWMH asks)
        or to the window itself."""
        self._check()
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = self.atom(message_type)
        event.xclient.format = 32
        for i, value in enumerate(list(data)[:5]):
            event.xclient.data[i] = value
        if to_root:
            _XSendEvent(self._display, self.root, 0, SUBSTRUCTURE_REDIRECT_MASK | SUBSTRUCTURE_NOTIFY_MASK,
                        ctypes.byref(event))
        else:
            _XSendEvent(self._display, window, 0, 0, ctypes.byref(event))
        self.sync()

    def create_window(self, x, y, width, height):
        self._check()
        return _XCreateSimpleWindow(self._display, self.root, x, y, width, height, 0, 0, 0)

    def map_window(self, window):
        self._check()
        _XMapWindow(self._display, window)
        self.sync()

    def unmap_window(self, window):
        self._check()
        _XUnmapWindow(self._display, window)
        self.sync()

    def destroy_window(self, window):
        self._check()
        _XDestroyWindow(self._display, window)
        self.sync()

    def sync(self):
        self._check()
        _XSync(self._display, 0)
