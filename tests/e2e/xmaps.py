#!/usr/bin/env python3
"""Reports every window mapped on the screen, however briefly it is shown: one line
"WINDOW_ID TYPE" per map, TYPE being the last word of its _NET_WM_WINDOW_TYPE (POPUP_MENU,
DIALOG, TOOLTIP, NORMAL...) or "-" when it has none. "ready" comes first, once the
server reports maps to it, so nothing mapped after that line is missed.

    xmaps.py
"""
import ctypes
import ctypes.util
import sys

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XA_ATOM = 4


class XMapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong),
        ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def main() -> int:
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetAtomName.restype = ctypes.c_void_p
    x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p),
    ]
    # A window may be gone by the time its type is read: that is no reason to stop.
    ignore_errors = ERROR_HANDLER(lambda display, error: 0)
    x11.XSetErrorHandler(ignore_errors)

    display = x11.XOpenDisplay(None)
    if not display:
        print("xmaps: cannot open the display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    window_type = x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", 0)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    print("ready", flush=True)

    def type_of(window: int) -> str:
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = x11.XGetWindowProperty(display, window, window_type, 0, 1, 0, XA_ATOM, ctypes.byref(actual),
                                        ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                        ctypes.byref(data))
        if status != 0 or not data.value:
            return "-"
        try:
            if count.value == 0:
                return "-"
            atom = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            name = x11.XGetAtomName(display, atom)
            if not name:
                return "-"
            text = ctypes.string_at(name).decode()
            x11.XFree(name)
            return text.rsplit("_NET_WM_WINDOW_TYPE_", 1)[-1]
        finally:
            x11.XFree(data)

    event = XEvent()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type == MAP_NOTIFY:
            print(f"{event.xmap.window} {type_of(event.xmap.window)}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
