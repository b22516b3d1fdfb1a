#!/usr/bin/env python3
"""Writes the SVG sources of every named image into resources/images/src/.

One dark visual style for the whole program: dark translucent greys, a single
blue accent, white glyphs and subtle 1px highlights. Roll-over is brighter,
push is darker and inset, disabled is faded, and the "_on" set is drawn in the
accent colour. Sizes are in points (the build renders 1x and 2x PNGs).

Glyphs are drawn on a 24 x 24 grid and scaled into each button. Run it again
after changing a glyph or a style, and commit the generated SVGs with it:

    tools/make_image_sources.py [resources/images/src]

The output folder is always the build's own, resources/images/src of this
checkout; it must exist. SVGs this script wrote there for images it no longer
names are removed; nothing else is ever deleted.
"""
import argparse
import os
import sys

ACCENT = "#3d9eff"
ACCENT_HI = "#72bbff"
ACCENT_LO = "#2474c4"
PANEL = "#1e1e21"     # dark panels and bubbles
RAISED = "#2b2b2f"    # menus, tips

OUT = {}
SVG_HEAD = '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (SVG_HEAD + f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def emit(name, w, h, body, defs=""):
    assert name not in OUT, name
    OUT[name] = svg(w, h, body, defs)


def rrect(x, y, w, h, r, fill="none", fill_op=1.0, stroke="none", stroke_op=1.0, sw=1.0, extra=""):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" ry="{r}" fill="{fill}" '
            f'fill-opacity="{fill_op}" stroke="{stroke}" stroke-opacity="{stroke_op}" '
            f'stroke-width="{sw}" {extra}/>')


def vgrad(gid, top, bottom, top_op=1.0, bottom_op=1.0):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}" stop-opacity="{top_op}"/>'
            f'<stop offset="1" stop-color="{bottom}" stop-opacity="{bottom_op}"/></linearGradient>')


# ---------------------------------------------------------------- glyphs (24 x 24)
# Each glyph is a list of (kind, svg path data) where kind is "s" (stroked) or
# "f" (filled).
G = {
    "grid": [("f", "M4 4h7v7h-7z M13 4h7v7h-7z M4 13h7v7h-7z M13 13h7v7h-7z")],
    "strip": [("s", "M2.5 6.5h19v11h-19z"),
              ("f", "M5 9.5h4v5h-4z M10 9.5h4v5h-4z M15 9.5h4v5h-4z")],
    "info": [("s", "M12 3a9 9 0 1 0 0.01 0z"), ("f", "M10.8 6.6h2.4v2.4h-2.4z"),
             ("s", "M12 11v6.5")],
    "zoom_out": [("s", "M10 3.5a6.5 6.5 0 1 0 0.01 0z M14.8 14.8L20.5 20.5 M7 10h6")],
    "zoom_in": [("s", "M10 3.5a6.5 6.5 0 1 0 0.01 0z M14.8 14.8L20.5 20.5 M7 10h6 M10 7v6")],
    "one_to_one": [("s", "M3 5.5h18v13h-18z"),
                   ("s", "M7 9l1.8-1.2v8.7 M15.2 9l1.8-1.2v8.7"),
                   ("f", "M11.1 9.6h1.8v1.8h-1.8z M11.1 13.6h1.8v1.8h-1.8z")],
    "fit": [("s", "M3 9V3h6 M15 3h6v6 M21 15v6h-6 M9 21H3v-6"),
            ("s", "M7.5 7.5l3 3 M16.5 7.5l-3 3 M16.5 16.5l-3-3 M7.5 16.5l3-3")],
    "prev": [("f", "M5 5h2.4v14h-2.4z M19 5v14L8.5 12z")],
    "next": [("f", "M16.6 5h2.4v14h-2.4z M5 5v14L15.5 12z")],
    "play": [("f", "M8 4.5v15L20 12z")],
    "crop": [("s", "M7 2v15h15 M2 7h15v15")],
    "trash": [("s", "M4 6.5h16 M9.5 6.5V4h5v2.5 M6 6.5l1 14h10l1-14 M10 10v7 M14 10v7")],
    "share": [("s", "M8.5 9.5H6v11h12v-11h-2.5 M12 3v11 M8 7l4-4 4 4")],
    "pencil": [("s", "M4 20l1-5L15.5 4.5l4 4L9 19z M13.5 6.5l4 4 M4 20l5-1")],
    "heart": [("s", "M12 20C5 15 2.5 11.5 2.5 8.2 2.5 5.3 4.7 3.5 7.1 3.5c2 0 3.8 1.1 4.9 3 "
                    "1.1-1.9 2.9-3 4.9-3 2.4 0 4.6 1.8 4.6 4.7 0 3.3-2.5 6.8-9.5 11.8z")],
    "heart_fill": [("f", "M12 20C5 15 2.5 11.5 2.5 8.2 2.5 5.3 4.7 3.5 7.1 3.5c2 0 3.8 1.1 4.9 3 "
                         "1.1-1.9 2.9-3 4.9-3 2.4 0 4.6 1.8 4.6 4.7 0 3.3-2.5 6.8-9.5 11.8z")],
    "layers": [("s", "M12 3.5l9 4.5-9 4.5-9-4.5z M3 12l9 4.5 9-4.5 M3 16l9 4.5 9-4.5")],
    "export": [("s", "M13 4H4v16h9 M9 12h12 M17 8l4 4-4 4")],
    "plus": [("s", "M12 5v14 M5 12h14")],
    "minus": [("s", "M5 12h14")],
    "cross": [("s", "M6 6l12 12 M18 6L6 18")],
    "rotate": [("s", "M19.5 12a7.5 7.5 0 1 1-2.2-5.3"), ("f", "M20.5 3.5v6.5h-6.5z")],
    "check": [("s", "M4.5 12.5l5 5L19.5 7")],
    "copy": [("s", "M8.5 8.5h11.5v11.5h-11.5z M15.5 8.5V4H4v11.5h4.5")],
    "save": [("s", "M12 3v12 M7 10l5 5 5-5 M4 16v4.5h16V16")],
    "folder": [("s", "M3 5.5h6.5l2 2.5H21v11H3z M3 10h18")],
    "envelope": [("s", "M3 6h18v12H3z M3 6l9 7 9-7")],
    "photo": [("s", "M3 5h18v14H3z M3 16l5-5 4 4 3-3 6 6"), ("f", "M16 7.5a2 2 0 1 0 0.01 0z")],
    "aperture": [("s", "M12 3a9 9 0 1 0 0.01 0z M9 4l6 7.5 M20.3 9.5l-9.3 1.5 M18.5 18l-4-8.5 "
                       "M9.5 20.5l3.5-8.8 M3.7 14.5l9.3-1.7 M5.5 6l4 8.5")],
    "bubble": [("s", "M4 5h16v11H10l-4.5 4v-4H4z")],
    "waves": [("f", "M12 13a2.5 2.5 0 1 0 0.01 0z"),
              ("s", "M8 11.5a5.5 5.5 0 0 1 8 0 M5 8.5a9.5 9.5 0 0 1 14 0")],
    "f_letter": [("s", "M4 3.5h16v17H4z"), ("s", "M14.5 20.5V11a3 3 0 0 1 3-3 M11.5 12.5h6")],
    "two_dots": [("f", "M7.5 8.5a3.5 3.5 0 1 0 0.01 0z"), ("s", "M16.5 8.5a3.5 3.5 0 1 0 0.01 0z")],
    "bird": [("f", "M3.5 17c4 .4 7-1 8.7-3.3-2.7 0-4-1.6-4.4-2.8 1 .1 1.8 0 2.3-.3-2.3-.6-3.6-2.4-3.6-4.4 "
                   ".7.3 1.4.5 2.1.5C6 5.6 5.6 3.8 6.5 2.4c2.3 2.8 5.5 4.5 9 4.6-.1-.3-.2-.8-.2-1.2 "
                   "0-2.1 1.7-3.8 3.8-3.8 1.1 0 2.1.5 2.8 1.2.8-.2 1.6-.5 2.2-.8-.3.9-.8 1.6-1.5 2 "
                   ".7-.1 1.4-.3 2-.6-.5.7-1 1.3-1.7 1.8C22.9 14 17.6 21 10 21c-2.4 0-4.6-.7-6.5-2z")],
    "rename": [("s", "M2.5 8h19v8h-19z M14 5v14 M12 5h4 M12 19h4"), ("f", "M5 11h6v2H5z")],
    "resize": [("s", "M3.5 3.5h17v17h-17z", 0.55), ("s", "M8 16L16 8 M11 8h5v5 M8 11v5h5")],
    "convert": [("s", "M4 9h14 M15 5.5L18.5 9 15 12.5 M20 15H6 M9 11.5L5.5 15 9 18.5")],
    "chevron_left": [("s", "M15 4.5L7.5 12l7.5 7.5")],
    "chevron_right": [("s", "M9 4.5l7.5 7.5L9 19.5")],
    "picture": [("s", "M3.5 5h17v14h-17z M3.5 16l5-5 4 4 3-3 5 5"), ("f", "M15.5 7.8a1.8 1.8 0 1 0 0.01 0z")],
    "broken": [("s", "M13 19H3.5V5h17v8 M3.5 16l5-5 4 4"), ("s", "M16 16l5 5 M21 16l-5 5")],
}


def glyph(name, color, op=1.0, x=0.0, y=0.0, size=24.0, sw=1.8):
    """The glyph scaled to size points at (x, y), in one colour."""
    s = size / 24.0
    parts = []
    for item in G[name]:
        kind, d = item[0], item[1]
        o = op * (item[2] if len(item) > 2 else 1.0)
        if kind == "s":
            parts.append(f'<path d="{d}" fill="none" stroke="{color}" stroke-opacity="{o:.3f}" '
                         f'stroke-width="{sw}" stroke-linecap="round" stroke-linejoin="round"/>')
        else:
            parts.append(f'<path d="{d}" fill="{color}" fill-opacity="{o:.3f}" stroke="none"/>')
    return f'<g transform="translate({x:.2f},{y:.2f}) scale({s:.4f})">{"".join(parts)}</g>'


# ---------------------------------------------------------------- state-image buttons

GLYPH_STATES = {
    # state: (colour, opacity, background)
    "": ("#ffffff", 0.86, None),
    "_roll": ("#ffffff", 1.0, "roll"),
    "_push": ("#d8d8d8", 0.9, "push"),
    "_disable": ("#ffffff", 0.28, None),
    "_on": (ACCENT, 1.0, None),
    "_on_roll": (ACCENT_HI, 1.0, "roll"),
    "_on_push": (ACCENT_LO, 1.0, "push"),
    "_on_disable": (ACCENT, 0.35, None),
}


def button_bg(kind, w, h, r):
    if kind == "roll":
        return (rrect(0.5, 0.5, w - 1, h - 1, r, "#ffffff", 0.13, "#ffffff", 0.10)
                + f'<path d="M{r + 0.5} 1.5H{w - r - 0.5}" stroke="#ffffff" stroke-opacity="0.22" stroke-width="1"/>')
    if kind == "push":
        return (rrect(0.5, 0.5, w - 1, h - 1, r, "#000000", 0.38, "#000000", 0.35)
                + f'<path d="M{r + 0.5} 1.5H{w - r - 0.5}" stroke="#000000" stroke-opacity="0.45" stroke-width="1"/>'
                + f'<path d="M{r + 0.5} {h - 0.5}H{w - r - 0.5}" stroke="#ffffff" stroke-opacity="0.10" stroke-width="1"/>')
    return ""


def state_button(base, glyph_name, size=32, on_glyph=None, with_on=False, glyph_size=None, sw=1.8):
    """A ZBButton family: base, _roll, _push, _disable (and the _on set)."""
    gs = glyph_size or round(size * 0.66)
    states = list(GLYPH_STATES) if with_on else ["", "_roll", "_push", "_disable"]
    for st in states:
        color, op, bg = GLYPH_STATES[st]
        g = on_glyph if (st.startswith("_on") and on_glyph) else glyph_name
        off = (size - gs) / 2.0
        dy = 0.5 if bg == "push" else 0.0
        body = button_bg(bg, size, size, 7 if size >= 28 else 5) + glyph(g, color, op, off, off + dy, gs, sw)
        emit(base + st, size, size, body)


def menu_icon(base, glyph_name, size=18):
    """Pop-up row icon: base, r (roll), p (push), d (disabled); glyph only."""
    for st, (color, op) in {"": ("#ffffff", 0.85), "r": ("#ffffff", 1.0),
                            "p": (ACCENT_HI, 1.0), "d": ("#ffffff", 0.3)}.items():
        emit(base + st, size, size, glyph(glyph_name, color, op, 1, 1, size - 2, 1.7))


# ---------------------------------------------------------------- nine-slice families

def dialog_button(base, palette, w=60, h=26, r=5):
    """ZBNormalCustomButton backgrounds (caps 10): base, r, p, d and the _on set."""
    for suffix, (top, bottom, border, hi_op, op) in palette.items():
        gid = "g"
        defs = vgrad(gid, top, bottom)
        body = (f'<g opacity="{op}">'
                + rrect(0.5, 0.5, w - 1, h - 1, r, f"url(#{gid})", 1.0, border, 1.0)
                + f'<path d="M{r} 1.5H{w - r}" stroke="#ffffff" stroke-opacity="{hi_op}" stroke-width="1"/>'
                + '</g>')
        emit(base + suffix, w, h, body, defs)


GREY_BUTTON = {
    "": ("#4b4b50", "#3a3a3e", "#141416", 0.16, 1.0),
    "r": ("#5a5a60", "#48484d", "#141416", 0.22, 1.0),
    "p": ("#2a2a2d", "#343438", "#0e0e10", 0.04, 1.0),
    "d": ("#4b4b50", "#3a3a3e", "#141416", 0.10, 0.45),
}
ACCENT_BUTTON = {
    "": ("#4aa6ff", "#2f86e0", "#15446f", 0.35, 1.0),
    "r": ("#6bb8ff", "#3f95ec", "#15446f", 0.45, 1.0),
    "p": ("#2470bd", "#2b7fd3", "#0f3458", 0.10, 1.0),
    "d": ("#4aa6ff", "#2f86e0", "#15446f", 0.25, 0.4),
}


def crop_size_button():
    """Aspect-ratio button: caps (4, 4) / (18, 16); a menu chevron in the right cap."""
    w, h = 40, 24
    chevron = f'<path d="M{w - 12.5} 10.5l3.5 3.5 3.5-3.5" fill="none" stroke="#ffffff" ' \
              f'stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>'
    looks = {
        "": ("#000000", 0.45, "#ffffff", 0.35, 1.0),
        "r": ("#000000", 0.60, "#ffffff", 0.65, 1.0),
        "p": ("#000000", 0.75, "#ffffff", 0.30, 1.0),
        "d": ("#000000", 0.35, "#ffffff", 0.20, 0.45),
        "_on": (ACCENT, 0.30, ACCENT_HI, 0.90, 1.0),
        "_onr": (ACCENT, 0.42, ACCENT_HI, 1.00, 1.0),
        "_onp": (ACCENT_LO, 0.55, ACCENT, 0.90, 1.0),
        "_ond": (ACCENT, 0.20, ACCENT, 0.40, 0.45),
    }
    for suffix, (fill, fop, stroke, sop, op) in looks.items():
        body = f'<g opacity="{op}">' + rrect(0.5, 0.5, w - 1, h - 1, 3.5, fill, fop, stroke, sop) \
               + f'<path d="M{w - 17.5} 4.5v15" stroke="#ffffff" stroke-opacity="0.18" stroke-width="1"/>' \
               + chevron + '</g>'
        emit("bt_dlgcrop" + suffix, w, h, body)


def check_and_radio():
    looks = {
        # suffix: (fill, fill op, stroke, stroke op, mark op, overall op)
        "": ("#ffffff", 0.06, "#ffffff", 0.45, 0, 1.0),
        "_roll": ("#ffffff", 0.14, "#ffffff", 0.80, 0, 1.0),
        "_push": ("#000000", 0.40, "#ffffff", 0.50, 0, 1.0),
        "_disable": ("#ffffff", 0.03, "#ffffff", 0.22, 0, 1.0),
        "_on": (ACCENT, 1.0, ACCENT_LO, 1.0, 1.0, 1.0),
        "_on_roll": (ACCENT_HI, 1.0, ACCENT, 1.0, 1.0, 1.0),
        "_on_push": (ACCENT_LO, 1.0, "#174f86", 1.0, 0.85, 1.0),
        "_on_disable": (ACCENT, 1.0, ACCENT_LO, 1.0, 0.8, 0.35),
    }
    for suffix, (fill, fop, stroke, sop, mark, op) in looks.items():
        check = glyph("check", "#ffffff", mark, 2, 2, 12, 2.4) if mark else ""
        emit("icon_chck" + suffix, 16, 16,
             f'<g opacity="{op}">' + rrect(1.5, 1.5, 13, 13, 3, fill, fop, stroke, sop) + check + '</g>')
        dot = f'<circle cx="8" cy="8" r="2.8" fill="#ffffff" fill-opacity="{mark}"/>' if mark else ""
        emit("icon_rado" + suffix, 16, 16,
             f'<g opacity="{op}"><circle cx="8" cy="8" r="6.5" fill="{fill}" fill-opacity="{fop}" '
             f'stroke="{stroke}" stroke-opacity="{sop}" stroke-width="1"/>{dot}</g>')


def soft_shadow(x, y, w, h, dx, dy, spread, total, r=1.0):
    """A blurred-looking shadow of a rectangle: stacked rounded rectangles."""
    parts = []
    step = total / spread
    for i in range(spread, 0, -1):
        parts.append(rrect(x + dx - i, y + dy - i, w + 2 * i, h + 2 * i, r + i, "#000000", round(step, 4)))
    return "".join(parts)


def placeholders():
    for name, g, op in (("img_defaultthumb", "picture", 0.30), ("img_default", "picture", 0.38),
                        ("img_badthumb", "broken", 0.38)):
        body = (rrect(0.5, 0.5, 127, 127, 8, "#2a2a2e", 1.0, "#ffffff", 0.08)
                + glyph(g, "#ffffff", op, 34, 34, 60, 1.6))
        emit(name, 128, 128, body)
    # Drop shadow of the viewer's picture, in pixels: the picture covers (7, 6) to
    # (w - 12, h - 13); slices (9, 12) / (12, 21).
    w, h = 48, 64
    px, py, pw, ph = 7, 6, w - 19, h - 19
    body = soft_shadow(px, py, pw, ph, 1.5, 3, 7, 0.62, 0.5) \
        + rrect(px - 0.5, py - 0.5, pw + 1, ph + 1, 0, "none", 1, "#000000", 0.35)
    emit("BG_PICShadow.tiff", w, h, body)


def control_kit():
    dialog_button("bt_dlg", GREY_BUTTON)
    dialog_button("bt_dlg_on", ACCENT_BUTTON)
    dialog_button("bt_dlgshare", ACCENT_BUTTON)
    check_and_radio()
    for name, op in (("bt_scrpicthm", 0.38), ("bt_scrpicthmr", 0.65)):
        emit(name, 8, 32, rrect(1, 0.5, 6, 31, 3, "#ffffff", op, "#000000", 0.25))
    for name, op in (("bt_scrpicthmh", 0.38), ("bt_scrpicthmhr", 0.65)):
        emit(name, 32, 8, rrect(0.5, 1, 31, 6, 3, "#ffffff", op, "#000000", 0.25))
    # Pop-up menu: rows 10 and 16 from the top, columns 16, 20, 40, 44; the notch
    # (x 21..39) points down at the button below the menu.
    d = ("M6.5 0.5H53.5A6 6 0 0 1 59.5 6.5V20.5A6 6 0 0 1 53.5 26.5H39L30 35.5 21 26.5H6.5"
         "A6 6 0 0 1 0.5 20.5V6.5A6 6 0 0 1 6.5 0.5Z")
    emit("bg_popbin", 60, 36,
         f'<path d="{d}" fill="{RAISED}" fill-opacity="0.97" stroke="#ffffff" stroke-opacity="0.14" stroke-width="1"/>'
         '<path d="M6.5 1.5H53.5" stroke="#ffffff" stroke-opacity="0.10" stroke-width="1"/>')
    # Progress bar: track with caps 8 left and right, fill stretched whole.
    emit("bg_process", 24, 10,
         rrect(0.5, 0.5, 23, 9, 4.5, "#000000", 0.45, "#ffffff", 0.14)
         + '<path d="M5 1.5H19" stroke="#000000" stroke-opacity="0.25" stroke-width="1"/>')
    emit("bt_process", 12, 6,
         '<rect x="0" y="0" width="12" height="6" fill="url(#g)"/>'
         '<rect x="0" y="0" width="12" height="1" fill="#ffffff" fill-opacity="0.35"/>',
         vgrad("g", ACCENT_HI, ACCENT_LO))
    # Zoom slider knob and track (end caps 6).
    for name, top, bottom in (("tm_zoom", "#f2f2f2", "#c4c4c4"), ("tm_zoomr", "#ffffff", "#dedede"),
                              ("tm_zoomp", "#b4b4b4", "#d2d2d2")):
        emit(name, 14, 14, '<circle cx="7" cy="7" r="6" fill="url(#g)" stroke="#000000" '
                           'stroke-opacity="0.45" stroke-width="1"/>', vgrad("g", top, bottom))
    emit("bg_zoom", 24, 6, rrect(0.5, 1, 23, 4, 2, "#000000", 0.5, "#ffffff", 0.20))


def viewer():
    for side, g in (("left", "chevron_left"), ("right", "chevron_right")):
        looks = {"": (0.30, "#ffffff", 0.75), "_roll": (0.50, "#ffffff", 1.0),
                 "_push": (0.68, "#cfcfcf", 0.95), "_disable": (0.14, "#ffffff", 0.25)}
        for suffix, (bg_op, color, gop) in looks.items():
            emit(f"e_arrow_{side}{suffix}", 40, 80,
                 rrect(0.5, 0.5, 39, 79, 8, "#000000", bg_op, "#ffffff", 0.10 if suffix != "_disable" else 0.04)
                 + glyph(g, color, gop, 6, 26, 28, 2.2))
    emit("bg_zoominfo", 28, 28, rrect(0.5, 0.5, 27, 27, 8, "#141416", 0.80, "#ffffff", 0.12))
    emit("bg_photobin", 8, 8, '<rect x="0" y="0" width="8" height="8" fill="#1b1b1e" fill-opacity="0.88"/>')
    state_button("e_thumbnail", "grid", glyph_size=18)
    state_button("e_thumbbin", "strip", with_on=True)
    state_button("e_info", "info")
    state_button("e_zoom_out", "zoom_out", size=24, glyph_size=18, sw=1.9)
    state_button("e_zoom_in", "zoom_in", size=24, glyph_size=18, sw=1.9)
    state_button("e_actualsize", "one_to_one", with_on=True, on_glyph="fit")
    state_button("e_prev", "prev", glyph_size=18)
    state_button("e_next", "next", glyph_size=18)
    state_button("e_crop", "crop")
    state_button("e_delete", "trash")
    state_button("e_more_share", "share", with_on=True)
    state_button("e_more", "pencil", with_on=True)
    state_button("e_love", "heart", with_on=True, on_glyph="heart_fill")
    # The floating slideshow button: a round translucent disc.
    looks = {"": (0.45, 0.45, "#ffffff", 0.92, 1.0), "_roll": (0.60, 0.85, "#ffffff", 1.0, 1.0),
             "_push": (0.75, 0.50, "#d8d8d8", 0.95, 1.0), "_disable": (0.30, 0.25, "#ffffff", 0.35, 0.6)}
    for suffix, (bg_op, ring_op, color, gop, op) in looks.items():
        emit("e_play" + suffix, 44, 44,
             f'<g opacity="{op}"><circle cx="22" cy="22" r="21" fill="#000000" fill-opacity="{bg_op}" '
             f'stroke="#ffffff" stroke-opacity="{ring_op}" stroke-width="1.5"/>'
             + glyph("play", color, gop, 12.5, 11, 22) + '</g>')


def favorites_box_and_bin():
    emit("e_lovebin", 48, 40,
         rrect(1, 1, 46, 38, 5, "#000000", 0.25, "#ffffff", 0.40, 1.2, 'stroke-dasharray="3,2.5"')
         + glyph("heart", "#ffffff", 0.50, 15, 11, 18, 1.9))
    emit("e_lovebin_on", 48, 40, rrect(0.5, 0.5, 47, 39, 5, "#000000", 0.45, "#ffffff", 0.55, 1.2))
    emit("e_lovebin_on_roll", 48, 40, rrect(0.5, 0.5, 47, 39, 5, "#000000", 0.45, ACCENT_HI, 1.0, 1.5))
    emit("e_number_bg", 22, 16, rrect(0.5, 0.5, 21, 15, 7.5, ACCENT, 1.0, "#ffffff", 0.85, 1.0))
    emit("bg_photobinitem", 16, 16, rrect(0.5, 0.5, 15, 15, 3, "#000000", 0.35, "#ffffff", 0.08))
    emit("bg_binthumb", 32, 32, rrect(1, 1, 30, 30, 4, ACCENT, 0.12, ACCENT, 1.0, 2))
    emit("bg_binthumb_roll", 32, 32, rrect(1, 1, 30, 30, 4, "#ffffff", 0.06, "#ffffff", 0.60, 1.5))
    emit("e_photobin_love", 12, 12, glyph("heart_fill", ACCENT, 1.0, 0, 0.5, 12))


def navigator():
    emit("bg_nvimage", 12, 12, rrect(0.5, 0.5, 11, 11, 2.5, "#141416", 0.90, "#ffffff", 0.12))
    emit("bg_nv", 30, 30,
         rrect(1.5, 1.5, 27, 27, 1, "#ffffff", 0.10, "#ffffff", 0.95, 1.5)
         + rrect(0.5, 0.5, 29, 29, 1.5, "none", 1, "#000000", 0.5, 1))


def cursor(name, d):
    emit(name, 24, 24,
         f'<path d="{d}" fill="#ffffff" stroke="#000000" stroke-width="1.2" stroke-linejoin="round"/>')


def cursors():
    cursor("movecursor",
           "M12 1.5l4 4h-2.7v5.4h5.4V8.2l4 3.8-4 4v-2.7h-5.4v5.4H16l-4 4-4-4h2.7v-5.4H5.3V16l-4-4 4-3.8v2.7h5.4"
           "V5.5H8z")
    cursor("northwestsoutheastresizecursor",
           "M3 3h7.5L8 5.5l10.5 10.5L21 13.5V21h-7.5l2.5-2.5L5.5 8 3 10.5z")
    cursor("northeastsouthwestresizecursor",
           "M21 3v7.5L18.5 8 8 18.5l2.5 2.5H3v-7.5L5.5 16 16 5.5 13.5 3z")


def shell():
    emit("bg_maintile", 16, 16, '<rect x="0" y="0" width="16" height="16" fill="#19191c"/>')
    emit("bg_picexif", 24, 24,
         rrect(0.5, 0.5, 23, 23, 6, PANEL, 0.96, "#ffffff", 0.11)
         + '<path d="M6 1.5H18" stroke="#ffffff" stroke-opacity="0.08" stroke-width="1"/>')
    emit("bg_info", 10, 10, rrect(0.5, 0.5, 9, 9, 2.5, "#000000", 0.40, "#ffffff", 0.10))
    # Sandbox tip: caps (17, 9) / (11, 40); the notch in the fixed bottom-left
    # corner points down at the toolbar.
    d = ("M6.5 0.5H33.5A6 6 0 0 1 39.5 6.5V45.5A6 6 0 0 1 33.5 51.5H15.5L10 58.5 8.5 51.5H6.5"
         "A6 6 0 0 1 0.5 45.5V6.5A6 6 0 0 1 6.5 0.5Z")
    emit("e_tips_bg", 40, 60,
         f'<path d="{d}" fill="{RAISED}" fill-opacity="0.97" stroke="#ffffff" stroke-opacity="0.16" stroke-width="1"/>'
         f'<path d="M6.5 1.5H33.5" stroke="#ffffff" stroke-opacity="0.10" stroke-width="1"/>')
    emit("bg_tip_default", 16, 16,
         '<rect x="0" y="0" width="16" height="16" fill="#1d2c3e" fill-opacity="0.96"/>'
         f'<rect x="0" y="15" width="16" height="1" fill="{ACCENT}" fill-opacity="0.7"/>'
         '<rect x="0" y="0" width="16" height="1" fill="#ffffff" fill-opacity="0.08"/>')
    looks = {"": (0.14, "#ffffff", 0.85, 1.0), "_roll": (0.30, "#ffffff", 1.0, 1.0),
             "_push": (0.10, "#bbbbbb", 0.9, 1.0), "_disable": (0.08, "#ffffff", 0.3, 1.0)}
    for suffix, (bg_op, color, gop, op) in looks.items():
        emit("close" + suffix, 16, 16,
             f'<circle cx="8" cy="8" r="7.5" fill="#ffffff" fill-opacity="{bg_op}"/>'
             + glyph("cross", color, gop, 3, 3, 10, 2.2))
    # Dimming mask with a soft round hole; caps (1, 1) / (178, 178).
    defs = ('<radialGradient id="m" gradientUnits="userSpaceOnUse" cx="95" cy="95" r="52" fx="95" fy="95">'
            '<stop offset="0" stop-color="#000000" stop-opacity="0"/>'
            '<stop offset="0.80" stop-color="#000000" stop-opacity="0"/>'
            '<stop offset="1" stop-color="#000000" stop-opacity="0.72"/></radialGradient>')
    emit("bg_tip_mask", 184, 184, '<rect x="0" y="0" width="184" height="184" fill="url(#m)"/>', defs)
    looks = {"": (0.25, 0.85, "#ffffff", 0.9), "_roll": (0.45, 1.0, "#ffffff", 1.0),
             "_push": (0.60, 0.7, "#cccccc", 0.9), "_disable": (0.15, 0.3, "#ffffff", 0.3)}
    for suffix, (bg_op, ring_op, color, gop) in looks.items():
        emit("e_tip_close" + suffix, 24, 24,
             f'<circle cx="12" cy="12" r="11" fill="#000000" fill-opacity="{bg_op}" stroke="#ffffff" '
             f'stroke-opacity="{ring_op}" stroke-width="1.5"/>' + glyph("cross", color, gop, 6, 6, 12, 2.4))


def menus():
    for base, g in (("icon_itmfacebook", "f_letter"), ("icon_itmflickr", "two_dots"),
                    ("icon_itmtwitter", "bird"), ("icon_itmemail", "envelope"),
                    ("icon_itmiphoto", "photo"), ("icon_itmaperture", "aperture"),
                    ("icon_itmmessage", "bubble"), ("icon_itmairdrop", "waves"),
                    ("icon_itmrename", "rename"), ("icon_itmresize", "resize"),
                    ("icon_itmconvert", "convert")):
        menu_icon(base, g)


def browser_and_favorites():
    state_button("icon_add", "plus", size=20, glyph_size=14, sw=2.2)
    state_button("icon_remove", "minus", size=20, glyph_size=14, sw=2.2)
    # Grid cell frames: caps (15, 15) / (19, 18); the cell picture covers
    # (7, 6) to (w - 12, h - 12).
    w, h = 48, 48
    x, y, cw, ch = 7, 6, w - 19, h - 18
    emit("bg_thumshadow", w, h,
         soft_shadow(x, y, cw, ch, 1.5, 2.5, 6, 0.55, 1)
         + rrect(x - 0.5, y - 0.5, cw + 1, ch + 1, 1, "none", 1, "#ffffff", 0.14))
    glow = "".join(rrect(x - i, y - i, cw + 2 * i, ch + 2 * i, 2 + i, "none", 1, ACCENT, 0.16, 1) for i in (4, 3))
    emit("bg_thumshadow_on", w, h,
         soft_shadow(x, y, cw, ch, 1.5, 2.5, 6, 0.45, 1) + glow
         + rrect(x - 1.5, y - 1.5, cw + 3, ch + 3, 2.5, "none", 1, ACCENT, 1.0, 2))
    looks = {"": ("#000000", 0.65, "#ffffff", 0.85), "_roll": (ACCENT, 1.0, "#ffffff", 1.0),
             "_push": (ACCENT_LO, 1.0, "#dddddd", 1.0), "_disable": ("#000000", 0.35, "#ffffff", 0.3)}
    for suffix, (fill, fop, color, gop) in looks.items():
        emit("bt_itmrmv" + suffix, 20, 20,
             f'<circle cx="10" cy="10" r="9" fill="{fill}" fill-opacity="{fop}" stroke="#ffffff" '
             f'stroke-opacity="{gop * 0.9:.2f}" stroke-width="1.2"/>' + glyph("cross", color, gop, 5, 5, 10, 2.4))
    state_button("e_batch", "layers", with_on=True)
    state_button("e_export", "export")


def crop_mode():
    state_button("icon_cprotate", "rotate", size=28, glyph_size=18)
    state_button("icon_cpcrop", "check", size=28, glyph_size=18, sw=2.2)
    state_button("icon_cpclose", "cross", size=28, glyph_size=16, sw=2.2)
    state_button("e_ccrop", "crop")
    state_button("e_clove", "heart")
    state_button("e_ccopy", "copy")
    state_button("e_save", "save")
    state_button("e_cclose", "cross", glyph_size=18, sw=2.2)
    crop_size_button()
    # Crop frame: drawn 5 points outside the rectangle, caps 21; corner handles.
    s = 46
    corners = (f"M2.5 19V2.5H19 M27 2.5H{s - 2.5}V19 M{s - 2.5} 27V{s - 2.5}H27 M19 {s - 2.5}H2.5V27")
    emit("bg_crop", s, s,
         rrect(4.5, 4.5, s - 9, s - 9, 0, "none", 1, "#000000", 0.45, 1)
         + rrect(5.5, 5.5, s - 11, s - 11, 0, "none", 1, "#ffffff", 0.90, 1)
         + f'<path d="{corners}" fill="none" stroke="#000000" stroke-opacity="0.35" stroke-width="5" '
           'stroke-linecap="butt" stroke-linejoin="miter"/>'
         + f'<path d="{corners}" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="butt" '
           'stroke-linejoin="miter"/>')
    emit("crop_lineh", 12, 1, '<rect x="0" y="0" width="12" height="1" fill="#ffffff" fill-opacity="0.55"/>')
    emit("crop_linev", 1, 12, '<rect x="0" y="0" width="1" height="12" fill="#ffffff" fill-opacity="0.55"/>')
    emit("bg_cropitem", 20, 20,
         rrect(0.5, 0.5, 19, 19, 6, "#141416", 0.82, "#ffffff", 0.14)
         + '<path d="M6 1.5H14" stroke="#ffffff" stroke-opacity="0.10" stroke-width="1"/>')
    emit("bg_crop_size", 20, 20, rrect(0.5, 0.5, 19, 19, 4.5, RAISED, 0.97, "#ffffff", 0.14))
    for st, (color, op) in {"": ("#ffffff", 0.9), "r": ("#ffffff", 1.0), "p": (ACCENT_HI, 1.0),
                            "d": ("#ffffff", 0.3)}.items():
        emit("icon_menuchkw" + st, 12, 12, glyph("check", color, op, 0, 0, 12, 2.2))


def batch():
    state_button("icon_browse", "folder", size=22, glyph_size=16)


def layout_pictures():
    """Pictures the layouts need that the design leaves unnamed (names of our own)."""
    emit("bg_exifinfo", 8, 8, '<rect x="0" y="0" width="8" height="8" fill="#000000" fill-opacity="0.22"/>')
    emit("bg_exifsplitline", 1, 16, '<rect x="0" y="0" width="1" height="16" fill="#ffffff" fill-opacity="0.2"/>')
    emit("bg_photobinscroll", 16, 16,
         rrect(0.5, 0.5, 15, 15, 4, "#000000", 0.28, "#ffffff", 0.06)
         + '<path d="M4.5 1.5H11.5" stroke="#000000" stroke-opacity="0.35" stroke-width="1"/>')
    emit("bg_customwindow", 40, 40,
         rrect(0.5, 0.5, 39, 39, 8, PANEL, 0.98, "#ffffff", 0.12)
         + '<path d="M8.5 1.5H31.5" stroke="#ffffff" stroke-opacity="0.10" stroke-width="1"/>')
    emit("bg_optioncontainer", 20, 20, rrect(0.5, 0.5, 19, 19, 5, "#000000", 0.24, "#ffffff", 0.08))
    arrow = ('<path d="M6 6C22 6 36 14 38 34" fill="none" stroke="#ffffff" stroke-width="2.2" '
             'stroke-linecap="round"/><path d="M31.5 29.5L38.5 37.5 44 28.5" fill="none" stroke="#ffffff" '
             'stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>')
    emit("e_tip_arrow", 48, 44, arrow)
    line = ('<path d="M2 2H30L58 38" fill="none" stroke="#ffffff" stroke-opacity="0.9" stroke-width="1.5" '
            'stroke-linejoin="round"/><circle cx="58" cy="38" r="3" fill="#ffffff"/>')
    emit("e_tip_line_left", 64, 44, line)
    emit("e_tip_line_right", 64, 44, f'<g transform="translate(64,0) scale(-1,1)">{line}</g>')


def build_folder():
    """The folder the build renders images from: resources/images/src of this checkout."""
    return os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                         "..", "resources", "images", "src"))


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Write the SVG sources of every named image into resources/images/src.")
    parser.add_argument("folder", nargs="?", default=build_folder(),
                        help="the output folder; it must exist and be this checkout's "
                             "resources/images/src (default: %(default)s)")
    args = parser.parse_args(argv)
    out = os.path.realpath(args.folder)
    if not os.path.isdir(out):
        parser.error(f"output folder {args.folder} does not exist")
    if out != build_folder():
        parser.error(f"output folder {args.folder} is not the one the build reads ({build_folder()})")
    return out


def written_by_us(path):
    """True for an SVG file this script wrote (it starts with our header)."""
    if not os.path.isfile(path) or os.path.islink(path):
        return False
    with open(path, "r", encoding="utf-8", errors="replace") as f:
        return f.read(len(SVG_HEAD)) == SVG_HEAD


def main(argv=None):
    out = parse_arguments(sys.argv[1:] if argv is None else argv)
    for part in (placeholders, control_kit, viewer, favorites_box_and_bin, navigator, cursors, shell,
                 menus, browser_and_favorites, crop_mode, batch, layout_pictures):
        part()
    for old in os.listdir(out):
        path = os.path.join(out, old)
        if old.endswith(".svg") and old[:-4] not in OUT and written_by_us(path):
            os.remove(path)
    for name, text in sorted(OUT.items()):
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    print(f"{len(OUT)} images written to {out}")


if __name__ == "__main__":
    main()
