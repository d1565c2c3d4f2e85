"""Where the program's windows and controls stand, in twips, and in screen pixels
for a given pixel density. 1440 twips are an inch: 15 twips a pixel at 96 dpi.

Windows are placed against the right and bottom edges: a place is written as
(twips left of the right edge, twips above the bottom edge) of the window's
top-left corner, as the slides leave it.
"""

import math

# caption: (width, height) in twips
SIZES = {
    "Base": (2775, 255),
    "Login": (2775, 7695),
    "FTP": (7455, 8295),
    "Address Book": (4215, 8655),
    "Confirm": (3975, 495),
    "Configuration": (11055, 5910),
    "Change Password": (3615, 1215),
    "Rename": (3270, 495),
    "Add New FTP": (3255, 2895),
}

PANELS = ("Login", "FTP", "Address Book")

# (caption, the windows below it when it opens): (SW - left, SH - top)
PLACES = {
    ("Login", ()): (2760, 8095),
    ("FTP", ()): (7440, 8695),
    ("Address Book", ()): (4200, 9055),
    ("Confirm", ("Login",)): (6760, 880),
    ("Configuration", ("Login",)): (13840, 6280),
    ("Change Password", ("Login",)): (9185, 1600),
    ("Rename", ("FTP",)): (10735, 880),
    ("Add New FTP", ("FTP",)): (13505, 3280),
    ("Rename", ("FTP", "Add New FTP")): (6535, 880),
    ("Add New FTP", ("FTP", "Rename")): (14000, 3280),
    ("Add New FTP", ("Login", "Configuration")): (17105, 3280),
}

# Controls, in twips from the top-left corner of their window (frame offsets
# added): (left, top, width, height).
CONTROLS = {
    "Base": {
        "Login": (0, 0, 615, 255),
        "Adress Book": (600, 0, 1095, 255),
        "FTP": (1680, 0, 495, 255),
        "Exit": (2160, 0, 615, 255),
    },
    "Login": {
        "List": (240, 360, 2295, 3765),
        "lbl_AA": (240, 4200, 2295, 375),
        "Unlog": (240, 4680, 1095, 255),
        "Delete": (1440, 4680, 1095, 255),
        "Change Password": (240, 5040, 2295, 255),
        "Configuration": (240, 5400, 2295, 255),
        "txt_psd": (1080, 6120, 1455, 285),
        "txt_pwd": (1080, 6480, 1455, 285),
        "Log": (240, 6840, 1095, 255),
        "New User": (1440, 6840, 1095, 255),
        "lbl_LOA": (240, 7200, 2295, 375),
    },
    "Confirm": {
        "Text1": (1560, 120, 1695, 285),
        "Ok": (3360, 120, 495, 255),
    },
    "Change Password": {
        "txt_old": (840, 120, 1815, 285),
        "txt_new": (840, 480, 1815, 285),
        "txt_conf": (840, 840, 1815, 285),
        "OK": (2760, 120, 735, 255),
        "Cancel": (2760, 480, 735, 255),
    },
    "FTP": {
        "lst_FILE": (240, 360, 3135, 5910),
        "drive": (240, 6360, 3135, 315),
        "Rename": (4560, 5160, 735, 255),
        "Add / Configure": (3840, 6360, 1815, 255),
    },
    "Address Book": {
        "Search": (3000, 5280, 855, 255),
        "Search Option": (360, 5640, 3495, 1695),
    },
    "Configuration": {
        "lst_cmpt": (240, 360, 1935, 3765),
        "Add / Configure": (2520, 5400, 1575, 255),
    },
}


def px(twips, dpi):
    """Pixels of a length in twips, rounded half up, as the program pushes them."""
    return math.floor(twips * dpi / 1440 + 0.5)


class Screen:
    def __init__(self, width_px, height_px, dpi):
        self.dpi = dpi
        self.sw = width_px * 1440 // dpi
        self.sh = height_px * 1440 // dpi
        # Qt places windows in device-independent pixels (96 to the inch) and
        # scales them: above 96 dpi a place may land one pixel off the exact one.
        self.tolerance = 0 if dpi == 96 else 1
        # gaps within one row of text (the dot of an i), in pixel rows
        self.join = 2 * dpi // 96

    def size(self, caption):
        w, h = SIZES[caption]
        return px(w, self.dpi), px(h, self.dpi)

    def place(self, caption, below=()):
        dx, dy = PLACES[(caption, tuple(below))]
        return px(self.sw - dx, self.dpi), px(self.sh - dy, self.dpi)

    def expected(self, caption, below=()):
        """(x, y, width, height) in pixels of a window at the end of its slide."""
        return self.place(caption, below) + self.size(caption)

    def control(self, window_origin, caption, name, fx=0.5, fy=0.5):
        """The pixel inside a control at fractions (fx, fy) of its size."""
        l, t, w, h = CONTROLS[caption][name]
        x0, y0 = window_origin
        return (x0 + px(l + w * fx, self.dpi), y0 + px(t + h * fy, self.dpi))

    def rect(self, window_origin, caption, name, inset=2):
        """(x, y, w, h) in pixels of a control, shrunk by inset pixels on each side."""
        l, t, w, h = CONTROLS[caption][name]
        x0, y0 = window_origin
        return (x0 + px(l, self.dpi) + inset, y0 + px(t, self.dpi) + inset,
                px(w, self.dpi) - 2 * inset, px(h, self.dpi) - 2 * inset)
