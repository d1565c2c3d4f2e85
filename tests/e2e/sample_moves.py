#!/usr/bin/env python3
"""Prints the places of one window as fast as the X server answers, one line
"x y" each time the place changes, until the window is gone or has kept its
place for a while. Talks to the server through libxcb, so that a slide of a
tenth of a second is seen at many of its places.

With "new" for WINDOW it waits for the next window to appear at the top of
the screen (a panel or dialog that bypasses the window manager) and follows it.

Usage: sample_moves.py WINDOW|new SECONDS [QUIET_SECONDS]"""

import ctypes
import sys
import time


class Geometry(ctypes.Structure):
    _fields_ = [("response_type", ctypes.c_uint8), ("depth", ctypes.c_uint8),
                ("sequence", ctypes.c_uint16), ("length", ctypes.c_uint32),
                ("root", ctypes.c_uint32), ("x", ctypes.c_int16), ("y", ctypes.c_int16),
                ("width", ctypes.c_uint16), ("height", ctypes.c_uint16)]


class Translation(ctypes.Structure):
    _fields_ = [("response_type", ctypes.c_uint8), ("same_screen", ctypes.c_uint8),
                ("sequence", ctypes.c_uint16), ("length", ctypes.c_uint32),
                ("child", ctypes.c_uint32), ("x", ctypes.c_int16), ("y", ctypes.c_int16)]


class Tree(ctypes.Structure):
    _fields_ = [("response_type", ctypes.c_uint8), ("pad0", ctypes.c_uint8),
                ("sequence", ctypes.c_uint16), ("length", ctypes.c_uint32),
                ("root", ctypes.c_uint32), ("parent", ctypes.c_uint32),
                ("children_len", ctypes.c_uint16)]


class Attributes(ctypes.Structure):
    _fields_ = [("response_type", ctypes.c_uint8), ("backing_store", ctypes.c_uint8),
                ("sequence", ctypes.c_uint16), ("length", ctypes.c_uint32),
                ("visual", ctypes.c_uint32), ("class_", ctypes.c_uint16),
                ("bit_gravity", ctypes.c_uint8), ("win_gravity", ctypes.c_uint8),
                ("backing_planes", ctypes.c_uint32), ("backing_pixel", ctypes.c_uint32),
                ("save_under", ctypes.c_uint8), ("map_is_installed", ctypes.c_uint8),
                ("map_state", ctypes.c_uint8)]


def main():
    seconds = float(sys.argv[2])
    quiet = float(sys.argv[3]) if len(sys.argv) > 3 else 0.3
    xcb = ctypes.CDLL("libxcb.so.1")
    libc = ctypes.CDLL(None)
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    for name, reply in (("get_geometry", Geometry), ("translate_coordinates", Translation),
                        ("get_window_attributes", Attributes), ("query_tree", Tree)):
        getattr(xcb, "xcb_%s" % name).restype = ctypes.c_uint
        getattr(xcb, "xcb_%s_reply" % name).restype = ctypes.POINTER(reply)
        getattr(xcb, "xcb_%s_reply" % name).argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                                        ctypes.c_void_p]
    xcb.xcb_get_geometry.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    xcb.xcb_get_window_attributes.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    xcb.xcb_query_tree.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    xcb.xcb_query_tree_children.restype = ctypes.POINTER(ctypes.c_uint32)
    xcb.xcb_query_tree_children.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_setup.restype = ctypes.c_void_p
    xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
    xcb.xcb_translate_coordinates.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                              ctypes.c_int16, ctypes.c_int16]
    libc.free.argtypes = [ctypes.c_void_p]
    c = xcb.xcb_connect(None, None)
    if xcb.xcb_connection_has_error(ctypes.c_void_p(c)):
        sys.exit("cannot open the display")

    def ask(name, *args):
        r = getattr(xcb, "xcb_%s_reply" % name)(c, getattr(xcb, "xcb_" + name)(c, *args), None)
        if not r:
            return None
        value = r.contents
        copy = type(value).from_buffer_copy(value)
        libc.free(r)
        return copy

    deadline = time.monotonic() + seconds
    if sys.argv[1] == "new":
        # xcb_setup_roots_iterator returns {data, rem, index}: data points at the
        # first screen, whose first field is its root window.
        root = screen_root(xcb, c)
        before = set(children(xcb, c, root, libc))
        wid = None
        while wid is None and time.monotonic() < deadline:
            for w in children(xcb, c, root, libc):
                if w in before:
                    continue
                a, g = ask("get_window_attributes", w), ask("get_geometry", w)
                if a and g and a.map_state == 2 and g.width > 10 and g.height > 10:
                    wid = w
                    break
        if wid is None:
            return
        print("window %d" % wid, flush=True)
    else:
        wid = int(sys.argv[1], 0)
        g = ask("get_geometry", wid)
        if g is None:
            return
        root = g.root
    last, since = None, time.monotonic()
    while time.monotonic() < deadline:
        a = ask("get_window_attributes", wid)
        if a is None or a.map_state != 2:  # destroyed, or no longer viewable
            break
        t = ask("translate_coordinates", wid, root, 0, 0)
        if t is None:
            break
        now = time.monotonic()
        if (t.x, t.y) != last:
            last, since = (t.x, t.y), now
            print(t.x, t.y, flush=True)
        elif now - since > quiet:
            break


def screen_root(xcb, c):
    """The root window of the first screen: the setup's screens follow its
    vendor string and pixmap formats, each screen beginning with its root."""
    setup = xcb.xcb_get_setup(c)
    raw = ctypes.cast(setup, ctypes.POINTER(ctypes.c_uint8))
    vendor_len = raw[24] | raw[25] << 8
    formats = raw[29]
    offset = 40 + ((vendor_len + 3) & ~3) + 8 * formats
    return ctypes.cast(setup + offset, ctypes.POINTER(ctypes.c_uint32))[0]


def children(xcb, c, root, libc):
    r = xcb.xcb_query_tree_reply(c, xcb.xcb_query_tree(c, root), None)
    if not r:
        return []
    n = r.contents.children_len
    ids = xcb.xcb_query_tree_children(r)
    out = [ids[i] for i in range(n)]
    libc.free(r)
    return out


if __name__ == "__main__":
    main()
