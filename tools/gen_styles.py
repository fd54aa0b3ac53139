#!/usr/bin/env python3
"""Writes the six built-in dock styles: resources/<Style>.xml (the element
description) and resources/<Style>.bmp (the 384 x 456 32-bit sheet, black ink
with straight alpha). Every value comes from the tables below; the output is
checked in and the test suite regenerates it and compares byte for byte.

  python3 tools/gen_styles.py [--out DIR] [--check]

--out writes into DIR instead of resources/; --check writes nothing and
exits with 1 when a checked-in file differs from what would be written.
Only integer and correctly rounded float arithmetic is used, so the bytes
are the same on every machine.
"""
import math
import os
import struct
import sys

STYLES = ['VS2005', 'VS2010', 'VS2012', 'VS2012Dark', 'VS2012Blue', 'VCLStyle']
SHEET_W, SHEET_H = 384, 456
BOLD = {'VS2005', 'VS2010'}

# ---------------------------------------------------------------------------
# Sheet: an alpha map; every pixel's colour is black.


class Sheet:
    def __init__(self):
        self.a = [[0] * SHEET_W for _ in range(SHEET_H)]

    def put(self, x, y, alpha):
        if 0 <= x < SHEET_W and 0 <= y < SHEET_H and alpha > self.a[y][x]:
            self.a[y][x] = alpha

    def clear(self, x, y):
        self.a[y][x] = 0

    def bmp(self):
        row = SHEET_W * 4
        image = row * SHEET_H
        out = bytearray()
        out += b'BM' + struct.pack('<IHHI', 54 + image, 0, 0, 54)
        out += struct.pack('<IiiHHIIiiII', 40, SHEET_W, SHEET_H, 1, 32, 0, image, 0, 0, 0, 0)
        for y in range(SHEET_H - 1, -1, -1):  # bottom-up
            line = self.a[y]
            for x in range(SHEET_W):
                out += bytes((0, 0, 0, line[x]))
        return bytes(out)


def cov_alpha(count, total, peak=255):
    # A coverage count of total samples as alpha, rounded half up.
    return (count * peak * 2 + total) // (2 * total)


SS = 4  # supersampling per axis
SUB = [(i + 0.5) / SS for i in range(SS)]


def fill_shape(sh, ox, oy, w, h, inside, peak=255):
    """Covers the cell (ox, oy, w, h) with the shape inside(x, y) (cell
    coordinates, continuous), antialiased by 4 x 4 samples."""
    for y in range(h):
        for x in range(w):
            n = 0
            for sy in SUB:
                for sx in SUB:
                    if inside(x + sx, y + sy):
                        n += 1
            if n:
                sh.put(ox + x, oy + y, cov_alpha(n, SS * SS, peak))


def px(sh, ox, oy, pts):
    for x, y in pts:
        sh.put(ox + x, oy + y, 255)


def rect_px(sh, ox, oy, x0, y0, x1, y1):
    # Pixels x0..x1, y0..y1 inclusive.
    px(sh, ox, oy, [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)])


def outline_px(sh, ox, oy, x0, y0, x1, y1):
    for x in range(x0, x1 + 1):
        px(sh, ox, oy, [(x, y0), (x, y1)])
    for y in range(y0, y1 + 1):
        px(sh, ox, oy, [(x0, y), (x1, y)])


def in_round_rect(x0, y0, x1, y1, r):
    # Continuous rectangle [x0, x1) x [y0, y1) with corners of radius r.
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = x0 + r if x < x0 + r else (x1 - r if x > x1 - r else x)
        cy = y0 + r if y < y0 + r else (y1 - r if y > y1 - r else y)
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r
    return inside


def in_round_rect_corners(x0, y0, x1, y1, r, top, bottom):
    # Only the top or the bottom corners rounded.
    full = in_round_rect(x0, y0, x1, y1, r)

    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        if (top and y < y0 + r) or (bottom and y > y1 - r):
            return full(x, y)
        return True
    return inside


def seg_dist2(px_, py_, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px_ - ax) * dx + (py_ - ay) * dy) / (dx * dx + dy * dy)
    t = 0.0 if t < 0 else (1.0 if t > 1 else t)
    qx, qy = ax + t * dx, ay + t * dy
    return (px_ - qx) * (px_ - qx) + (py_ - qy) * (py_ - qy)


def in_strokes(segs, width):
    r2 = (width / 2) * (width / 2)

    def inside(x, y):
        return any(seg_dist2(x, y, *s) <= r2 for s in segs)
    return inside


def cell_transform(sh, ox, oy, w, h, fn):
    # Applies fn(alpha_grid) -> alpha_grid to a cell in place.
    grid = [[sh.a[oy + y][ox + x] for x in range(w)] for y in range(h)]
    grid = fn(grid)
    for y in range(h):
        for x in range(w):
            sh.a[oy + y][ox + x] = grid[y][x]


def draw_glyph_cell(ox, oy, draw):
    # Draws into a scratch sheet's cell and returns the 12 x 12 grid.
    scratch = Sheet()
    draw(scratch, 0, 0)
    return [row[:12] for row in scratch.a[:12]]


def blit_grid(sh, ox, oy, grid):
    for y, row in enumerate(grid):
        for x, a in enumerate(row):
            sh.put(ox + x, oy + y, a)


def rot_cw(grid):
    h, w = len(grid), len(grid[0])
    return [[grid[h - 1 - x][y] for x in range(h)] for y in range(w)]


def mirror_x(grid):
    return [list(reversed(row)) for row in grid]


# -- caption and strip glyphs (12 x 12) --------------------------------------

def g_menu(sh, ox, oy, dy=0):
    for i, (x0, x1) in enumerate([(3, 9), (4, 8), (5, 7), (6, 6)]):
        rect_px(sh, ox, oy, x0, 5 + i + dy, x1, 5 + i + dy)


def g_pinv(sh, ox, oy, bold):
    outline_px(sh, ox, oy, 4, 1, 8, 6)
    rect_px(sh, ox, oy, 7, 1, 8, 6)
    rect_px(sh, ox, oy, 2, 7, 10, 7)
    rect_px(sh, ox, oy, 6, 8, 6, 10)
    if bold:
        rect_px(sh, ox, oy, 4, 1, 5, 6)  # heavier left side and needle
        rect_px(sh, ox, oy, 4, 1, 8, 2)
        rect_px(sh, ox, oy, 7, 8, 7, 10)


def g_max(sh, ox, oy, bold):
    outline_px(sh, ox, oy, 2, 2, 9, 9)
    rect_px(sh, ox, oy, 2, 3, 9, 3)
    if bold:
        outline_px(sh, ox, oy, 3, 3, 8, 8)
        rect_px(sh, ox, oy, 2, 4, 9, 4)


def g_restore(sh, ox, oy, bold):
    # Back box x 4-10, y 1-7, only where the front box x 1-7, y 4-10 lets it show.
    back = set()
    for x in range(4, 11):
        back |= {(x, 1), (x, 2), (x, 7)}
    for y in range(1, 8):
        back |= {(4, y), (10, y)}
    if bold:
        for y in range(1, 8):
            back.add((9, y))
        for x in range(4, 11):
            back.add((x, 3))
    px(sh, ox, oy, [(x, y) for x, y in back if not (1 <= x <= 7 and 4 <= y <= 10)])
    outline_px(sh, ox, oy, 1, 4, 7, 10)
    rect_px(sh, ox, oy, 1, 5, 7, 5)
    if bold:
        outline_px(sh, ox, oy, 2, 5, 6, 9)
        rect_px(sh, ox, oy, 1, 6, 7, 6)


def g_cross(sh, ox, oy, a, b, width):
    segs = [(a + 0.5, a + 0.5, b + 0.5, b + 0.5), (b + 0.5, a + 0.5, a + 0.5, b + 0.5)]
    fill_shape(sh, ox, oy, 12, 12, in_strokes(segs, width))


def g_scroll_left(sh, ox, oy):
    for i, x in enumerate(range(4, 8)):
        rect_px(sh, ox, oy, x, 6 - i, x, 6 + i)


def g_tablist(sh, ox, oy):
    rect_px(sh, ox, oy, 3, 3, 9, 3)
    g_menu(sh, ox, oy, dy=1)


# -- stretch masks (8 x 8 and larger) -----------------------------------------

def round_fill(sh, ox, oy, w, h, r, top=True, bottom=True, peak=255):
    fill_shape(sh, ox, oy, w, h, in_round_rect_corners(0, 0, w, h, r, top, bottom), peak)


def ramp_alpha(y, h):
    # 255 on row 0 falling linearly to 0 on the last row.
    return ((h - 1 - y) * 255 * 2 + (h - 1)) // (2 * (h - 1))


def ramp_cell(sh, ox, oy, w, h):
    for y in range(h):
        for x in range(w):
            if sh.a[oy + y][ox + x]:
                sh.a[oy + y][ox + x] = (sh.a[oy + y][ox + x] * ramp_alpha(y, h) * 2 + 255) // 510


def slant_inside(inset):
    # Left side x 0, top row to x 19, slope (19,0)-(31,23) on pixel centres,
    # full bottom row; top-left corner radius 2. inset > 0 shrinks the
    # left, top and slope sides by that many pixels (perpendicular).
    corner = in_round_rect_corners(inset, inset, 64, 64, 2, True, False)
    slope = 12.0 / 23.0  # x per y along the slope's centre line
    shift = inset * math.sqrt(1 + slope * slope)

    def inside(x, y):
        if x < inset or y < inset or y >= 24:
            return False
        edge = 20 + slope * (y - 0.5) - shift
        return x < edge and corner(x, y)
    return inside


def draw_sheet(style):
    sh = Sheet()
    bold = style in BOLD
    # Row 0: glyphs.
    g_menu(sh, 0, 0)
    pin = draw_glyph_cell(0, 0, lambda s, x, y: g_pinv(s, x, y, bold))
    blit_grid(sh, 32, 0, pin)
    blit_grid(sh, 16, 0, rot_cw(pin))
    g_max(sh, 48, 0, bold)
    g_restore(sh, 64, 0, bold)
    g_cross(sh, 80, 0, 2, 9, 3.0 if bold else 2.0)
    g_cross(sh, 96, 0, 3, 8, 2.0 if bold else 1.5)
    left = draw_glyph_cell(0, 0, g_scroll_left)
    blit_grid(sh, 112, 0, left)
    blit_grid(sh, 128, 0, mirror_x(left))
    g_tablist(sh, 144, 0)
    # Row 16: 8 x 8 stretch masks.
    rect_px(sh, 0, 16, 0, 0, 7, 0)      # LineT
    rect_px(sh, 8, 16, 0, 7, 7, 7)      # LineB
    rect_px(sh, 16, 16, 0, 0, 0, 7)     # LineL
    rect_px(sh, 24, 16, 7, 0, 7, 7)     # LineR
    outline_px(sh, 32, 16, 0, 0, 7, 7)  # Frame
    for ox, skip in ((40, 'T'), (48, 'B'), (56, 'L'), (64, 'R')):
        if skip != 'T':
            rect_px(sh, ox, 16, 0, 0, 7, 0)
        if skip != 'B':
            rect_px(sh, ox, 16, 0, 7, 7, 7)
        if skip != 'L':
            rect_px(sh, ox, 16, 0, 0, 0, 7)
        if skip != 'R':
            rect_px(sh, ox, 16, 7, 0, 7, 7)
    outer, inner = in_round_rect(0, 0, 8, 8, 2), in_round_rect(1, 1, 7, 7, 1)
    fill_shape(sh, 72, 16, 8, 8, lambda x, y: outer(x, y) and not inner(x, y))  # RoundFrame
    round_fill(sh, 80, 16, 8, 8, 2)                                             # RoundFill
    rect_px(sh, 88, 16, 0, 6, 7, 7)    # BarB2
    rect_px(sh, 96, 16, 0, 4, 7, 7)    # BarB4
    rect_px(sh, 104, 16, 0, 0, 7, 5)   # BarT6
    rect_px(sh, 112, 16, 0, 2, 7, 7)   # BarB6
    rect_px(sh, 120, 16, 0, 0, 5, 7)   # BarL6
    rect_px(sh, 128, 16, 2, 0, 7, 7)   # BarR6
    rect_px(sh, 136, 16, 0, 0, 7, 7)   # WinRgn
    for x, y in ((0, 0), (1, 0), (2, 0), (0, 1), (0, 2)):
        sh.clear(136 + x, 16 + y)
        sh.clear(136 + 7 - x, 16 + y)
    px(sh, 144, 16, [(0, 0), (2, 2)])  # Dots
    rect_px(sh, 152, 16, 0, 3, 0, 4)   # Separator
    # Row 32: tab shapes, ramps and the glow.
    round_fill(sh, 0, 32, 16, 24, 2, top=True, bottom=False)    # RoundTopFill
    round_fill(sh, 16, 32, 16, 24, 2, top=True, bottom=False)   # RoundTopRamp
    ramp_cell(sh, 16, 32, 16, 24)
    round_fill(sh, 32, 32, 16, 24, 2, top=False, bottom=True)   # RoundBotFill
    round_fill(sh, 48, 32, 16, 24, 2, top=False, bottom=True)   # RoundBotRamp
    ramp_cell(sh, 48, 32, 16, 24)
    fill_shape(sh, 64, 32, 32, 24, slant_inside(0))             # SlantFill
    outer_s, inner_s = slant_inside(0), slant_inside(1)
    fill_shape(sh, 96, 32, 32, 24, lambda x, y: y < 23 and outer_s(x, y) and not inner_s(x, y))
    fill_shape(sh, 128, 32, 32, 24, slant_inside(0))            # SlantRamp
    ramp_cell(sh, 128, 32, 32, 24)
    for y in range(24):                                         # RampV
        for x in range(4):
            sh.put(160 + x, 32 + y, ramp_alpha(y, 24))
    for y in range(20):                                         # Glow
        for x in range(20):
            cx, cy = x + 0.5, y + 0.5
            dx = max(8 - cx, 0.0, cx - 12)
            dy = max(8 - cy, 0.0, cy - 12)
            d = math.sqrt(dx * dx + dy * dy)
            if 0 < d < 8:
                f = 1 - d / 8
                sh.put(168 + x, 32 + y, int(96 * f * f + 0.5))
    # Row 64: guide tiles (32 x 32).
    tile = in_round_rect(2, 2, 30, 30, 3)
    fill_shape(sh, 0, 64, 32, 32, tile)                                      # TileFill
    tile_in = in_round_rect(3, 3, 29, 29, 2)
    fill_shape(sh, 32, 64, 32, 32, lambda x, y: tile(x, y) and not tile_in(x, y))
    outline_px(sh, 32, 64, 8, 8, 23, 23)                                     # TileFrame
    rect_px(sh, 32, 64, 8, 8, 23, 10)
    thirds = {'L': (9, 11, 13, 22), 'T': (9, 11, 22, 14), 'R': (18, 11, 22, 22), 'B': (9, 19, 22, 22)}
    halves = {'L': (9, 11, 15, 22), 'T': (9, 11, 22, 16), 'R': (16, 11, 22, 22), 'B': (9, 17, 22, 22)}

    def arrow(ox, oy, side):
        grid = [[0] * 32 for _ in range(32)]
        for i, x in enumerate(range(3, 7)):  # pointing left: apex (3,16), base x 6, y 13-19
            for y in range(16 - i, 16 + i + 1):
                grid[y][x] = 255
        turns = {'L': 0, 'T': 1, 'R': 2, 'B': 3}[side]
        for _ in range(turns):
            grid = rot_cw(grid)
        for y in range(32):
            for x in range(32):
                if grid[y][x]:
                    sh.put(ox + x, oy + y, grid[y][x])

    for i, side in enumerate('LTRB'):
        ox = 64 + 32 * i
        rect_px(sh, ox, 64, *thirds[side])
        arrow(ox, 64, side)
        ox = 192 + 32 * i
        x0, y0, x1, y1 = halves[side]
        px(sh, ox, 64, [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if (x + y) % 2 == 0])
        arrow(ox, 64, side)
    rect_px(sh, 320, 64, 10, 12, 21, 21)  # Tabs: interior with a 1-px inset
    rect_px(sh, 320, 64, 10, 5, 15, 7)    # and a small tab on the title bar
    # Guide backdrops.
    side_shape = in_round_rect(0, 0, 40, 40, 4)
    side_in = in_round_rect(1, 1, 39, 39, 3)
    fill_shape(sh, 0, 104, 40, 40, side_shape, 240)
    fill_shape(sh, 48, 104, 40, 40, lambda x, y: side_shape(x, y) and not side_in(x, y))

    def plus(size, a0, a1, inset):
        r = 4 - inset
        h = in_round_rect(inset, a0 + inset, size - inset, a1 - inset, r)
        v = in_round_rect(a0 + inset, inset, a1 - inset, size - inset, r)
        return lambda x, y: h(x, y) or v(x, y)

    for ox_fill, ox_border, oy, size, a0, a1 in ((0, 120, 152, 112, 36, 76), (0, 192, 272, 184, 72, 112)):
        shape, shape_in = plus(size, a0, a1, 0), plus(size, a0, a1, 1)
        fill_shape(sh, ox_fill, oy, size, size, shape, 240)
        fill_shape(sh, ox_border, oy, size, size, lambda x, y: shape(x, y) and not shape_in(x, y))
    return sh


# ---------------------------------------------------------------------------
# Sheet cells: region and, for stretched cells, their margins.

CELLS = {
    'Menu': (0, 0, 12, 12), 'PinH': (16, 0, 28, 12), 'PinV': (32, 0, 44, 12), 'Max': (48, 0, 60, 12),
    'Restore': (64, 0, 76, 12), 'Close': (80, 0, 92, 12), 'TabClose': (96, 0, 108, 12),
    'ScrollLeft': (112, 0, 124, 12), 'ScrollRight': (128, 0, 140, 12), 'TabList': (144, 0, 156, 12),
    'LineT': (0, 16, 8, 24), 'LineB': (8, 16, 16, 24), 'LineL': (16, 16, 24, 24), 'LineR': (24, 16, 32, 24),
    'Frame': (32, 16, 40, 24), 'FrameOpenT': (40, 16, 48, 24), 'FrameOpenB': (48, 16, 56, 24),
    'FrameOpenL': (56, 16, 64, 24), 'FrameOpenR': (64, 16, 72, 24), 'RoundFrame': (72, 16, 80, 24),
    'RoundFill': (80, 16, 88, 24), 'BarB2': (88, 16, 96, 24), 'BarB4': (96, 16, 104, 24),
    'BarT6': (104, 16, 112, 24), 'BarB6': (112, 16, 120, 24), 'BarL6': (120, 16, 128, 24),
    'BarR6': (128, 16, 136, 24), 'WinRgn': (136, 16, 144, 24), 'Dots': (144, 16, 148, 20),
    'Separator': (152, 16, 153, 24), 'RoundTopFill': (0, 32, 16, 56), 'RoundTopRamp': (16, 32, 32, 56),
    'RoundBotFill': (32, 32, 48, 56), 'RoundBotRamp': (48, 32, 64, 56), 'SlantFill': (64, 32, 96, 56),
    'SlantOutline': (96, 32, 128, 56), 'SlantRamp': (128, 32, 160, 56), 'RampV': (160, 32, 164, 56),
    'Glow': (168, 32, 188, 52), 'TileFill': (0, 64, 32, 96), 'TileFrame': (32, 64, 64, 96),
    'ArrowL': (64, 64, 96, 96), 'ArrowT': (96, 64, 128, 96), 'ArrowR': (128, 64, 160, 96),
    'ArrowB': (160, 64, 192, 96), 'DocL': (192, 64, 224, 96), 'DocT': (224, 64, 256, 96),
    'DocR': (256, 64, 288, 96), 'DocB': (288, 64, 320, 96), 'Tabs': (320, 64, 352, 96),
    'SideFill': (0, 104, 40, 144), 'SideBorder': (48, 104, 88, 144), 'SmallFill': (0, 152, 112, 264),
    'SmallBorder': (120, 152, 232, 264), 'BigFill': (0, 272, 184, 456), 'BigBorder': (192, 272, 376, 456),
}

STRETCH_MARGINS = {
    'LineT': '1', 'LineB': '1', 'LineL': '1', 'LineR': '1', 'Frame': '1', 'FrameOpenT': '1', 'FrameOpenB': '1',
    'FrameOpenL': '1', 'FrameOpenR': '1', 'RoundFrame': '3', 'RoundFill': '3', 'BarB2': '0,0,0,2',
    'BarB4': '0,0,0,4', 'BarB6': '0,0,0,6', 'BarT6': '0,6,0,0', 'BarL6': '6,0,0,0', 'BarR6': '0,0,6,0',
    'WinRgn': '3', 'Separator': '0,3,0,3', 'RoundTopFill': '3,3,3,0', 'RoundTopRamp': '3,3,3,0',
    'RoundBotFill': '3,0,3,3', 'RoundBotRamp': '3,0,3,3', 'SlantFill': '3,3,14,0', 'SlantOutline': '3,3,14,0',
    'SlantRamp': '3,3,14,0', 'RampV': '0', 'Glow': '8',
}

# ---------------------------------------------------------------------------
# Palettes (role -> XML colour per style, in STYLES order).

PALETTE_ROWS = '''
bg          $00D8E9EC $00553929 $00F2EEEE $00302D2D $00553929 scWindow
border      $0099A8AC $007D5A46 $00DBCECC $00463F3F $007D5A46 Blend(scWindow,_sfWindowTextNormal,_25)
body        clWhite   clWhite   $00F5F5F5 $00262525 clWhite   scPanel
bodyText    clBlack   clBlack   $001E1E1E $00F1F1F1 $001E1E1E sfPanelTextNormal
capI        $00C5D8DC $00785440 $00F2EEEE $00302D2D $0082604D Blend(scWindow,_sfWindowTextNormal,_8)
capIText    clBlack   clWhite   $00444444 $00D0D0D0 clWhite   sfWindowTextNormal
capIFiller  -         $00B89B8D $00999999 $004A4646 $00A78A7A Blend(scWindow,_sfWindowTextNormal,_40)
capIGlyph   clBlack   $00DFD4CE $001E1E1E $00F1F1F1 clWhite   sfWindowTextNormal
capA        $00C86830 $00A6E8FF $00CC7A00 $00CC7A00 $009DF2FF Accent
capAText    clWhite   clBlack   clWhite   clWhite   $001E1E1E AccentText
capAFiller  -         $005AA3B9 $00DEA859 $00DEA859 $0069B8CC Blend(Accent,_AccentText,_35)
capAGlyph   clWhite   clBlack   clWhite   clWhite   $001E1E1E AccentText
btnHot      $00EED2C1 $00F4FCFF $00EFB052 $00EA971C $00F4FCFF Highlight(Accent,_30)
btnDown     $00E2B598 $00A6E8FF $0098610E $0098610E $00A6E8FF Shadow(Accent,_25)
btnFrame    $00C56A31 $0065C3E5 -         -         -         -
btnGlyph    clBlack   clBlack   clWhite   clWhite   $001E1E1E AccentText
tText       $00444444 clWhite   $00444444 $00D0D0D0 clWhite   sfTabTextInactiveNormal
tHot        -         $00845F4B $00F5DEC9 $00403E3E $0099715B Blend(scWindow,_Accent,_20)
tHotText    clBlack   clWhite   $001E1E1E $00FFAA55 clWhite   sfTabTextInactiveHot
tSel        clWhite   clWhite   $00F5F5F5 $00262525 clWhite   scPanel
tSelText    clBlack   clBlack   $00CC7A00 $00FB9700 $001E1E1E sfTabTextActiveNormal
dLineA      $00B99D7F $00A6E8FF $00CC7A00 $00CC7A00 $009DF2FF Accent
dLineI      $0099A8AC $00DFD4CE $00DBCECC $00463F3F $0082604D Blend(scWindow,_sfWindowTextNormal,_20)
dText       $00444444 clWhite   $001E1E1E $00F1F1F1 clWhite   sfWindowTextNormal
dHot        $00F5FAFB $00845F4B $00EA971C $00EA971C $0099715B Highlight(Accent,_20)
dHotText    clBlack   clWhite   clWhite   clWhite   clWhite   AccentText
dSelA       clWhite   $00A6E8FF $00CC7A00 $00CC7A00 $009DF2FF Accent
dSelAText   clBlack   clBlack   clWhite   clWhite   $001E1E1E AccentText
dSelI       clWhite   $00DFD4CE $00DBCECC $00463F3F $0082604D Blend(scWindow,_sfWindowTextNormal,_20)
dSelIText   clBlack   clBlack   $001E1E1E $00F1F1F1 clWhite   sfWindowTextNormal
xSelI       $00808080 clBlack   $00706D6D $00D0D0D0 clWhite   sfWindowTextNormal
sGlyphI     $00808080 $00DFD4CE $00717171 $00999999 $00DFD4CE Blend(scWindow,_sfWindowTextNormal,_60)
sGlyphA     clBlack   clWhite   $001E1E1E $00F1F1F1 clWhite   sfWindowTextNormal
pFill       $00E8F2F4 $0074513E $00DBCECC $00463F3F $007D5A46 Blend(scWindow,_sfWindowTextNormal,_25)
pText       $00444444 $00DFD4CE $00444444 $00D0D0D0 clWhite   sfWindowTextNormal
pHot        clWhite   $0099715B $00CC7A00 $00CC7A00 $009DF2FF Accent
pHotText    clBlack   clWhite   $00CC7A00 $00FB9700 clWhite   sfWindowTextNormal
gFill       $00E8F2F4 $00F6F1EE $00F5F5F5 $00262525 $00F3ECE8 scPanel
gBorder     $0099A8AC $00BC9B8E $00DBCECC $00463F3F $00BC9B8E Blend(scPanel,_sfWindowTextNormal,_30)
gTile       clWhite   clWhite   clWhite   $00302D2D clWhite   scEdit
gTileFrame  $00B99D7F $0099715B $00717171 $00999999 $00BC9B8E Blend(scEdit,_sfEditBoxTextNormal,_50)
gAccent     $00C56A31 $00A86F4B $00CC7A00 $00CC7A00 $0082604D Accent
gOff        $00C0C0C0 $00CDBDB4 $00C9C3C2 $00585555 $00D8CCC5 Blend(scEdit,_sfEditBoxTextNormal,_20)
dragBack    $00DF9D84 $00A6E8FF $00CC7A00 $00CC7A00 $009DF2FF Accent
dragBorder  clWhite   $003AA2C9 $0098610E $00FF9933 $004AB0C9 Shadow(Accent,_30)
frameI      -         $007A5743 $00DBCECC $00463F3F $0082604D -
frameA      -         $0099715B $00CC7A00 $00CC7A00 $0065C3E5 -
glowA       -         -         $00CC7A00 $00CC7A00 $0065C3E5 -
'''


def load_palettes():
    pal = {s: {} for s in STYLES}
    for line in PALETTE_ROWS.strip().splitlines():
        role, *vals = line.split()
        assert len(vals) == 6, role
        for s, v in zip(STYLES, vals):
            if v != '-':
                pal[s][role] = v.replace('_', ' ')
    return pal


PALETTES = load_palettes()

# ---------------------------------------------------------------------------
# Element classes: published properties in declaration order.
# Kinds: S state, M margins, C colour, B Boolean, I Integer, E enumeration.


def frame_btn_props():
    props = [('GroupBack', 'S'), ('GroupVertAlign', 'E'), ('GroupContent', 'M')]
    for kind in ('Menu', 'Pin', 'Unpin', 'Maximize', 'Restore', 'Close'):
        props += [(v + kind, 'S') for v in ('Inactive', 'Active', 'Hot', 'Down')]
    return props + [('Width', 'I'), ('Height', 'I'), ('Margins', 'M'), ('Spacer', 'S'), ('SpacerWidth', 'I')]


def cross_props():
    props = [('Width', 'I'), ('Height', 'I'), ('Background', 'S')]
    for x in ('Left', 'Top', 'Right', 'Bottom', 'LeftDoc', 'TopDoc', 'RightDoc', 'BottomDoc', 'Tabs'):
        props += [('Enabled' + x, 'S'), ('Disabled' + x, 'S'), (x + 'Margins', 'M')]
    return props


PIN_AREA = [('Background', 'S'), ('Content', 'M'), ('NormalTab', 'S'), ('NormalTextColor', 'C'), ('HotTab', 'S'),
            ('HotTextColor', 'C'), ('TabContent', 'M'), ('ShowTabImage', 'B'), ('Spacer', 'S')]
PIN_PANEL = [('Background', 'S'), ('Splitter', 'S'), ('Content', 'M')]
SEQ_ZONE = [('Background', 'S'), ('Content', 'M'), ('Splitter', 'S')]
TABED = [('Content', 'M'), ('ContentClip', 'M'), ('TabAreaContent', 'M'), ('TabContent', 'M'),
         ('ShowTabImage', 'B'), ('SelectedMargins', 'M'), ('SpacerWidth', 'I')]
TABED_BTN = [('Width', 'I'), ('Height', 'I'), ('ShowClose', 'B')]
FLOAT_FRAME = [('InactiveFrame', 'S'), ('ActiveFrame', 'S'), ('FrameContent', 'M'), ('InactiveGlow', 'S'),
               ('ActiveGlow', 'S'), ('GlowContent', 'M'), ('BorderKind', 'E'), ('WindowRegion', 'S')]
CAPTION_FRAME = FLOAT_FRAME + [
    ('CaptionMargins', 'M'), ('InactiveCaption', 'S'), ('InactiveTextColor', 'C'), ('InactiveFiller', 'S'),
    ('ActiveCaption', 'S'), ('ActiveTextColor', 'C'), ('ActiveFiller', 'S'), ('CaptionContent', 'M'),
    ('FillerMargins', 'M'), ('ShowHeaderImage', 'B')]
SIDE_HOTSPOT = [('Width', 'I'), ('Height', 'I'), ('Background', 'S'), ('Enabled', 'S'), ('Disabled', 'S')]

ELEMENTS = [
    ('SiteBack', [('Normal', 'S'), ('NormalContent', 'M'), ('Floating', 'S'), ('FloatingContent', 'M'),
                  ('Doc', 'S'), ('DocContent', 'M'), ('DragContent', 'B'), ('AnimateDragRect', 'B'),
                  ('AnimateHotSpots', 'B'), ('DragRectBack', 'C'), ('DragRectBorder', 'C')]),
    ('LeftPinArea', PIN_AREA + [('SpacerHeight', 'I')]),
    ('TopPinArea', PIN_AREA + [('SpacerWidth', 'I')]),
    ('RightPinArea', PIN_AREA + [('SpacerHeight', 'I')]),
    ('BottomPinArea', PIN_AREA + [('SpacerWidth', 'I')]),
    ('LeftPinPanel', PIN_PANEL + [('SplitterWidth', 'I')]),
    ('TopPinPanel', PIN_PANEL + [('SplitterHeight', 'I')]),
    ('RightPinPanel', PIN_PANEL + [('SplitterWidth', 'I')]),
    ('BottomPinPanel', PIN_PANEL + [('SplitterHeight', 'I')]),
    ('HorzZone', SEQ_ZONE + [('SplitterWidth', 'I')]),
    ('VertZone', SEQ_ZONE + [('SplitterHeight', 'I')]),
    ('TabZone', TABED + [('Background', 'S'), ('TabArea', 'S'), ('NormalTab', 'S'), ('NormalTextColor', 'C'),
                         ('HotTab', 'S'), ('HotTextColor', 'C'), ('SelectedTab', 'S'),
                         ('SelectedTextColor', 'C'), ('Spacer', 'S')]),
    ('TabZoneButton', TABED_BTN + [('NormalClose', 'S'), ('SelectedClose', 'S'), ('TabHotClose', 'S'),
                                   ('HotClose', 'S'), ('DownClose', 'S'), ('CloseMargins', 'M')]),
    ('DocsZone', TABED + [('InactiveBack', 'S'), ('ActiveBack', 'S'), ('InactiveTabArea', 'S'),
                          ('ActiveTabArea', 'S'), ('NormalTab', 'S'), ('NormalTextColor', 'C'), ('HotTab', 'S'),
                          ('HotTextColor', 'C'), ('InactiveSelectedTab', 'S'), ('InactiveSelectedTextColor', 'C'),
                          ('ActiveSelectedTab', 'S'), ('ActiveSelectedTextColor', 'C'), ('Spacer', 'S')]),
    ('DocsZoneButton', TABED_BTN + [
        ('InactiveClose', 'S'), ('InactiveSelectedClose', 'S'), ('ActiveClose', 'S'), ('ActiveSelectedClose', 'S'),
        ('TabHotClose', 'S'), ('HotClose', 'S'), ('DownClose', 'S'), ('CloseMargins', 'M'),
        ('InactiveLeft', 'S'), ('ActiveLeft', 'S'), ('HotLeft', 'S'), ('DownLeft', 'S'),
        ('InactiveRight', 'S'), ('ActiveRight', 'S'), ('HotRight', 'S'), ('DownRight', 'S'),
        ('InactiveMenu', 'S'), ('ActiveMenu', 'S'), ('HotMenu', 'S'), ('DownMenu', 'S'), ('GroupContent', 'M')]),
    ('PanelZone', [('Background', 'S'), ('Content', 'M')]),
    ('EmptyZone', [('Background', 'S')]),
    ('Panel', [('InactiveCaption', 'S'), ('InactiveTextColor', 'C'), ('InactiveFiller', 'S'),
               ('ActiveCaption', 'S'), ('ActiveTextColor', 'C'), ('ActiveFiller', 'S'), ('CaptionContent', 'M'),
               ('FillerMargins', 'M'), ('ShowHeaderImage', 'B'), ('DefaultColor', 'C'),
               ('DefaultFontColor', 'C')]),
    ('PanelButton', frame_btn_props()),
    ('PanelForm', FLOAT_FRAME),
    ('GroupForm', CAPTION_FRAME),
    ('GroupFormButton', frame_btn_props()),
    ('DocForm', CAPTION_FRAME),
    ('DocFormButton', frame_btn_props()),
    ('LeftHotspot', SIDE_HOTSPOT),
    ('TopHotspot', SIDE_HOTSPOT),
    ('RightHotspot', SIDE_HOTSPOT),
    ('BottomHotspot', SIDE_HOTSPOT),
    ('SmallCross', cross_props()),
    ('BigCross', cross_props()),
]

# ---------------------------------------------------------------------------
# Layer recipes. A state is a list of layers; a layer is a tuple:
# ('Color', colour) | ('Stretch', cell, recolor) | ('Center', cell, recolor) | ('Tile', cell, recolor)

NONE = []


def FILL(c):
    return [('Color', c)]


def MASK(cell, c=None):
    return [('Stretch', cell, c)]


def GLYPH(g, c):
    return [('Center', g, c)]


def DOTS(c):
    return [('Tile', 'Dots', c)]


def GRAD(top, c):
    return FILL(c) + MASK('RampV', top)


def TILE(g, c, p):
    return [('Center', 'TileFill', p['gTile']), ('Center', 'TileFrame', p['gTileFrame']), ('Center', g, c)]


def BOX(style, c, p):
    if style == 'VS2005':
        return FILL(c) + MASK('Frame', p['btnFrame'])
    if style == 'VS2010':
        return MASK('RoundFill', c) + MASK('RoundFrame', p['btnFrame'])
    return FILL(c)


def margins(*v):
    if len(v) == 1 or all(x == v[0] for x in v):
        return str(v[0])
    return ','.join(str(x) for x in v)


def parse_m(text):
    v = [int(x) for x in text.split(',')]
    return v * 4 if len(v) == 1 else v


# Metrics per style family: VS2005, VS2010, VS2012 (and Dark, Blue), VCLStyle.
def family(style):
    return 'VS2012' if style.startswith('VS2012') else style


METRICS = {
    'VS2005': dict(NormalContent=3, Drag=False, Splitter=4, PanelZoneContent=1, CaptionContent='4,2,2,1',
                   FillerMargins='0', ShowHeaderImage=True, BtnW=16, BtnH=14, BtnSpacer=0, BtnGroup='0,0,2,0',
                   TZTabContent='5,2,5,3', TZTabArea='2,1,2,3', TZClip='0,-1,0,0', TZSel='0,-1,0,0',
                   TZSpacer=1, TZImage=True, TZBShowClose=False,
                   DZTabContent='10,3,14,3', DZTabArea='2,3,2,1', DZClip='0,0,0,-1', DZSel='0,0,0,-1',
                   DZSpacer=-8, DZImage=True, DZBW=13, DZBH=13, DZBClose='0,0,14,0', DZBGroup='2,3,2,1',
                   PinContent='0,0,1,0', PinTabContent='2,5,3,5', PinSpacer=2, PinImage=True,
                   Border='fbTool', FrameContent=0, GlowContent=0, FormCaption='4,2,2,1',
                   FBtnW=16, FBtnH=14, FBtnSpacer=0, FBtnGroup='0,0,2,0', DocsLine='LineB'),
    'VS2010': dict(NormalContent=5, Drag=True, Splitter=5, PanelZoneContent=0, CaptionContent='5,2,3,2',
                   FillerMargins='6,6,6,5', ShowHeaderImage=False, BtnW=15, BtnH=14, BtnSpacer=1,
                   BtnGroup='0,0,3,0', TZTabContent='6,3,6,3', TZTabArea='2,0,2,2', TZClip='0', TZSel='0',
                   TZSpacer=2, TZImage=False, TZBShowClose=False,
                   DZTabContent='7,3,5,3', DZTabArea='2,2,2,4', DZClip='0', DZSel='0',
                   DZSpacer=1, DZImage=False, DZBW=13, DZBH=13, DZBClose='0,0,4,0', DZBGroup='2,2,2,4',
                   PinContent='1,0,1,0', PinTabContent='3,6,3,6', PinSpacer=3, PinImage=False,
                   Border='fbCustom', FrameContent=4, GlowContent=0, FormCaption='5,3,4,3',
                   FBtnW=16, FBtnH=15, FBtnSpacer=1, FBtnGroup='0,0,2,0', DocsLine='BarB4'),
    'VS2012': dict(NormalContent=4, Drag=True, Splitter=6, PanelZoneContent=1, CaptionContent='6,2,4,3',
                   FillerMargins='6,6,6,5', ShowHeaderImage=False, BtnW=15, BtnH=15, BtnSpacer=1,
                   BtnGroup='0,0,4,0', TZTabContent='6,2,6,3', TZTabArea='0', TZClip='0', TZSel='0',
                   TZSpacer=1, TZImage=False, TZBShowClose=False,
                   DZTabContent='6,2,4,2', DZTabArea='0,0,0,2', DZClip='0', DZSel='0',
                   DZSpacer=1, DZImage=False, DZBW=14, DZBH=14, DZBClose='0,0,3,0', DZBGroup='2,0,2,2',
                   PinContent='0', PinTabContent='1,6,7,6', PinSpacer=10, PinImage=False,
                   Border='fbCustom', FrameContent=1, GlowContent=8, FormCaption='6,4,4,4',
                   FBtnW=20, FBtnH=18, FBtnSpacer=1, FBtnGroup='0,0,2,0', DocsLine='BarB2'),
    'VCLStyle': dict(NormalContent=3, Drag=True, Splitter=4, PanelZoneContent=1, CaptionContent='6,3,4,3',
                     FillerMargins='6,6,6,5', ShowHeaderImage=True, BtnW=16, BtnH=16, BtnSpacer=2,
                     BtnGroup='0,0,3,0', TZTabContent='6,3,6,3', TZTabArea='0,0,0,1', TZClip='0', TZSel='0',
                     TZSpacer=1, TZImage=True, TZBShowClose=True,
                     DZTabContent='6,3,4,3', DZTabArea='0,0,0,2', DZClip='0', DZSel='0',
                     DZSpacer=1, DZImage=True, DZBW=14, DZBH=14, DZBClose='0,0,3,0', DZBGroup='2,0,2,2',
                     PinContent='0', PinTabContent='1,6,7,6', PinSpacer=8, PinImage=True,
                     Border='fbNormal', FrameContent=0, GlowContent=0, FormCaption='6,3,4,3',
                     FBtnW=16, FBtnH=16, FBtnSpacer=2, FBtnGroup='0,0,3,0', DocsLine='BarB2'),
}

SMALL_CROSS = {'Left': '4,40,76,40', 'Top': '40,4,40,76', 'Right': '76,40,4,40', 'Bottom': '40,76,40,4',
               'Tabs': '40'}
BIG_CROSS = {'Left': '4,76,148,76', 'Top': '76,4,76,148', 'Right': '148,76,4,76', 'Bottom': '76,148,76,4',
             'LeftDoc': '40,76,112,76', 'TopDoc': '76,40,76,112', 'RightDoc': '112,76,40,76',
             'BottomDoc': '76,112,76,40', 'Tabs': '76'}
for _s in ('Left', 'Top', 'Right', 'Bottom'):
    SMALL_CROSS[_s + 'Doc'] = SMALL_CROSS[_s]
CROSS_GLYPH = {'Left': 'ArrowL', 'Top': 'ArrowT', 'Right': 'ArrowR', 'Bottom': 'ArrowB', 'LeftDoc': 'DocL',
               'TopDoc': 'DocT', 'RightDoc': 'DocR', 'BottomDoc': 'DocB', 'Tabs': 'Tabs'}


def rotate_pin(side, text):
    # LeftPinArea's margins as o,a1,i,a2 (o faces the window edge, i the content).
    o, a1, i, a2 = parse_m(text)
    return margins(*{'Left': (o, a1, i, a2), 'Right': (i, a1, o, a2),
                     'Top': (a1, o, a2, i), 'Bottom': (a1, i, a2, o)}[side])


def bool_text(b):
    return 'True' if b else 'False'


def element_values(style, name):
    """Attribute values and state layers of one element: {prop: value}."""
    p, m, fam = PALETTES[style], METRICS[family(style)], family(style)
    v = {}
    if name == 'SiteBack':
        v.update(Normal=FILL(p['bg']), NormalContent=str(m['NormalContent']), Floating=FILL(p['bg']),
                 FloatingContent='0', Doc=FILL(p['bg']), DocContent='0', DragContent=bool_text(m['Drag']),
                 AnimateDragRect=bool_text(m['Drag']), AnimateHotSpots=bool_text(m['Drag']),
                 DragRectBack=p['dragBack'], DragRectBorder=p['dragBorder'])
    elif name.endswith('PinArea'):
        side = name[:-len('PinArea')]
        if fam == 'VS2005':
            frame = {'Left': 'FrameOpenL', 'Top': 'FrameOpenT', 'Right': 'FrameOpenR', 'Bottom': 'FrameOpenB'}[side]
            normal = FILL(p['pFill']) + MASK(frame, p['border'])
            hot = FILL(p['pHot']) + MASK(frame, p['border'])
        elif fam == 'VS2010':
            normal, hot = MASK('RoundFill', p['pFill']), MASK('RoundFill', p['pHot'])
        else:
            bar = {'Left': 'BarR6', 'Top': 'BarB6', 'Right': 'BarL6', 'Bottom': 'BarT6'}[side]
            normal, hot = MASK(bar, p['pFill']), MASK(bar, p['pHot'])
        v.update(Background=FILL(p['bg']), Content=rotate_pin(side, m['PinContent']), NormalTab=normal,
                 NormalTextColor=p['pText'], HotTab=hot, HotTextColor=p['pHotText'],
                 TabContent=rotate_pin(side, m['PinTabContent']), ShowTabImage=bool_text(m['PinImage']),
                 Spacer=NONE)
        v['SpacerHeight' if side in ('Left', 'Right') else 'SpacerWidth'] = str(m['PinSpacer'])
    elif name.endswith('PinPanel'):
        side = name[:-len('PinPanel')]
        v.update(Background=FILL(p['border']), Splitter=FILL(p['bg']), Content='1')
        v['SplitterWidth' if side in ('Left', 'Right') else 'SplitterHeight'] = str(m['Splitter'])
    elif name in ('HorzZone', 'VertZone'):
        v.update(Background=FILL(p['bg']), Content='0', Splitter=FILL(p['bg']))
        v['SplitterWidth' if name == 'HorzZone' else 'SplitterHeight'] = str(m['Splitter'])
    elif name == 'TabZone':
        v.update(Content='0', ContentClip=m['TZClip'], TabAreaContent=m['TZTabArea'],
                 TabContent=m['TZTabContent'], ShowTabImage=bool_text(m['TZImage']), SelectedMargins=m['TZSel'],
                 SpacerWidth=str(m['TZSpacer']), Background=FILL(p['bg']), TabArea=FILL(p['bg']),
                 NormalTab=NONE, NormalTextColor=p['tText'], HotTextColor=p['tHotText'],
                 SelectedTextColor=p['tSelText'], Spacer=NONE)
        if fam == 'VS2005':
            v.update(TabArea=FILL(p['bg']) + MASK('LineT', p['border']),
                     SelectedTab=FILL(p['tSel']) + MASK('FrameOpenT', p['border']), HotTab=NONE,
                     Spacer=MASK('Separator', p['border']))
        elif fam == 'VS2010':
            v.update(SelectedTab=MASK('RoundBotFill', p['tSel']),
                     HotTab=MASK('RoundBotFill', p['tHot']) + MASK('RoundBotRamp', '$00A87F6A'))
        else:
            v.update(SelectedTab=FILL(p['tSel']), HotTab=FILL(p['tHot']))
    elif name == 'TabZoneButton':
        glyph = 'TabClose'
        v.update(Width='12', Height='12', ShowClose=bool_text(m['TZBShowClose']), NormalClose=NONE,
                 SelectedClose=GLYPH(glyph, p['tSelText']), TabHotClose=GLYPH(glyph, p['tHotText']),
                 HotClose=BOX(fam, p['btnHot'], p) + GLYPH(glyph, p['btnGlyph']),
                 DownClose=BOX(fam, p['btnDown'], p) + GLYPH(glyph, p['btnGlyph']), CloseMargins='0,0,4,0')
    elif name == 'DocsZone':
        line = m['DocsLine']
        v.update(Content='0', ContentClip=m['DZClip'], TabAreaContent=m['DZTabArea'],
                 TabContent=m['DZTabContent'], ShowTabImage=bool_text(m['DZImage']), SelectedMargins=m['DZSel'],
                 SpacerWidth=str(m['DZSpacer']), InactiveBack=FILL(p['bg']), ActiveBack=FILL(p['bg']),
                 InactiveTabArea=FILL(p['bg']) + MASK(line, p['dLineI']),
                 ActiveTabArea=FILL(p['bg']) + MASK(line, p['dLineA']), NormalTab=NONE,
                 NormalTextColor=p['dText'], HotTextColor=p['dHotText'], InactiveSelectedTextColor=p['dSelIText'],
                 ActiveSelectedTextColor=p['dSelAText'], Spacer=NONE)
        if fam == 'VS2005':
            outline = MASK('SlantOutline', p['border'])
            v.update(NormalTab=MASK('SlantFill', '$00E8F2F4') + MASK('SlantRamp', 'clWhite') + outline,
                     HotTab=MASK('SlantFill', p['dHot']) + outline,
                     InactiveSelectedTab=MASK('SlantFill', p['dSelI']) + outline,
                     ActiveSelectedTab=MASK('SlantFill', p['dSelA']) + MASK('SlantOutline', p['dLineA']))
        elif fam == 'VS2010':
            v.update(HotTab=MASK('RoundTopFill', p['dHot']) + MASK('RoundTopRamp', '$00A87F6A'),
                     ActiveSelectedTab=MASK('RoundTopFill', p['dSelA']) + MASK('RoundTopRamp', '$00F4FCFF'),
                     InactiveSelectedTab=MASK('RoundTopFill', p['dSelI']) + MASK('RoundTopRamp', '$00F8F4F2'))
        else:
            v.update(HotTab=FILL(p['dHot']), InactiveSelectedTab=FILL(p['dSelI']),
                     ActiveSelectedTab=FILL(p['dSelA']))
    elif name == 'DocsZoneButton':
        close = 'TabClose'
        v.update(Width=str(m['DZBW']), Height=str(m['DZBH']), ShowClose='True', InactiveClose=NONE,
                 InactiveSelectedClose=GLYPH(close, p['xSelI']), ActiveClose=NONE,
                 ActiveSelectedClose=GLYPH(close, p['dSelAText']), TabHotClose=GLYPH(close, p['dHotText']),
                 HotClose=BOX(fam, p['btnHot'], p) + GLYPH(close, p['btnGlyph']),
                 DownClose=BOX(fam, p['btnDown'], p) + GLYPH(close, p['btnGlyph']), CloseMargins=m['DZBClose'],
                 GroupContent=m['DZBGroup'])
        for kind, g in (('Left', 'ScrollLeft'), ('Right', 'ScrollRight'), ('Menu', 'TabList')):
            v['Inactive' + kind] = GLYPH(g, p['sGlyphI'])
            v['Active' + kind] = GLYPH(g, p['sGlyphA'])
            v['Hot' + kind] = BOX(fam, p['btnHot'], p) + GLYPH(g, p['btnGlyph'])
            v['Down' + kind] = BOX(fam, p['btnDown'], p) + GLYPH(g, p['btnGlyph'])
    elif name == 'PanelZone':
        v.update(Background=FILL(p['border']), Content=str(m['PanelZoneContent']))
    elif name == 'EmptyZone':
        v.update(Background=FILL(p['bg']) + (DOTS('$006A4633') if fam == 'VS2010' else []))
    elif name == 'Panel':
        v.update(caption_states(style))
        v.update(CaptionContent=m['CaptionContent'], FillerMargins=m['FillerMargins'],
                 ShowHeaderImage=bool_text(m['ShowHeaderImage']), DefaultColor=p['body'],
                 DefaultFontColor=p['bodyText'])
    elif name in ('PanelButton', 'GroupFormButton', 'DocFormButton'):
        form = name != 'PanelButton'
        v.update(GroupBack=NONE, GroupVertAlign='vaCenter', GroupContent=m['FBtnGroup' if form else 'BtnGroup'],
                 Width=str(m['FBtnW' if form else 'BtnW']), Height=str(m['FBtnH' if form else 'BtnH']),
                 Margins='0', Spacer=NONE, SpacerWidth=str(m['FBtnSpacer' if form else 'BtnSpacer']))
        for kind, g in (('Menu', 'Menu'), ('Pin', 'PinH'), ('Unpin', 'PinV'), ('Maximize', 'Max'),
                        ('Restore', 'Restore'), ('Close', 'Close')):
            v['Inactive' + kind] = GLYPH(g, p['capIGlyph'])
            v['Active' + kind] = GLYPH(g, p['capAGlyph'])
            v['Hot' + kind] = BOX(fam, p['btnHot'], p) + GLYPH(g, p['btnGlyph'])
            v['Down' + kind] = BOX(fam, p['btnDown'], p) + GLYPH(g, p['btnGlyph'])
    elif name in ('PanelForm', 'GroupForm', 'DocForm'):
        if fam == 'VS2010':
            frames = (FILL(p['frameI']), FILL(p['frameA']), NONE, NONE, MASK('WinRgn'))
        elif fam == 'VS2012':
            frames = (FILL(p['bg']) + MASK('Frame', p['frameI']), FILL(p['bg']) + MASK('Frame', p['frameA']),
                      MASK('Glow'), MASK('Glow', p['glowA']), NONE)
        else:
            frames = (NONE,) * 5
        v.update(InactiveFrame=frames[0], ActiveFrame=frames[1], FrameContent=str(m['FrameContent']),
                 InactiveGlow=frames[2], ActiveGlow=frames[3], GlowContent=str(m['GlowContent']),
                 BorderKind=m['Border'], WindowRegion=frames[4])
        if name != 'PanelForm':
            v.update(caption_states(style))
            v.update(CaptionMargins='0', CaptionContent=m['FormCaption'], FillerMargins=m['FillerMargins'],
                     ShowHeaderImage=bool_text(m['ShowHeaderImage']))
    elif name.endswith('Hotspot'):
        side = name[:-len('Hotspot')]
        g = 'Arrow' + side[0]
        v.update(Width='40', Height='40', Background=[('Center', 'SideFill', p['gFill']),
                                                      ('Center', 'SideBorder', p['gBorder'])],
                 Enabled=TILE(g, p['gAccent'], p), Disabled=TILE(g, p['gOff'], p))
    elif name in ('SmallCross', 'BigCross'):
        small = name == 'SmallCross'
        size, kind, table = ('112', 'Small', SMALL_CROSS) if small else ('184', 'Big', BIG_CROSS)
        v.update(Width=size, Height=size, Background=[('Center', kind + 'Fill', p['gFill']),
                                                      ('Center', kind + 'Border', p['gBorder'])])
        for x, g in CROSS_GLYPH.items():
            v['Enabled' + x] = TILE(g, p['gAccent'], p)
            v['Disabled' + x] = TILE(g, p['gOff'], p)
            v[x + 'Margins'] = table[x]
    return v


def caption_states(style):
    p, fam = PALETTES[style], family(style)
    if fam == 'VS2005':
        inactive, active = GRAD('$00F0F6F7', p['capI']), GRAD('$00E69C6E', p['capA'])
    elif fam == 'VS2010':
        inactive, active = GRAD('$008A6552', p['capI']), GRAD('$00E0F8FF', p['capA'])
    elif style == 'VCLStyle':
        inactive, active = FILL(p['capI']), GRAD('Highlight(Accent, 20)', p['capA'])
    else:
        inactive, active = FILL(p['capI']), FILL(p['capA'])
    return dict(InactiveCaption=inactive, InactiveTextColor=p['capIText'],
                InactiveFiller=DOTS(p['capIFiller']) if 'capIFiller' in p else NONE, ActiveCaption=active,
                ActiveTextColor=p['capAText'],
                ActiveFiller=DOTS(p['capAFiller']) if 'capAFiller' in p else NONE)


# ---------------------------------------------------------------------------
# XML

def layer_attrs(layer):
    kind = layer[0]
    if kind == 'Color':
        return [('LayerType', 'Color'), ('Color', layer[1]), ('Alpha', '255')]
    cell, recolor = layer[1], layer[2]
    attrs = [('LayerType', kind), ('Region', ','.join(str(x) for x in CELLS[cell]))]
    if recolor is not None:
        attrs.append(('RecolorTo', recolor))
    if kind == 'Stretch':
        attrs.append(('StretchMargins', STRETCH_MARGINS[cell]))
    return attrs


def attr_text(attrs):
    return ''.join(' %s="%s"' % (k, v) for k, v in attrs)


def write_xml(style):
    out = ['<?xml version="1.0" encoding="utf-8"?>', '<Style>']
    for name, props in ELEMENTS:
        values = element_values(style, name)
        missing = [n for n, _ in props if n not in values]
        extra = [n for n in values if n not in dict(props)]
        assert not missing and not extra, (style, name, missing, extra)
        attrs = [(n, values[n]) for n, k in props if k != 'S']
        states = [(n, values[n]) for n, k in props if k == 'S']
        out.append('  <%s%s>' % (name, attr_text(attrs)))
        for sname, layers in states:
            if not layers:
                out.append('    <%s/>' % sname)
            elif len(layers) == 1:
                out.append('    <%s%s/>' % (sname, attr_text(layer_attrs(layers[0]))))
            else:
                out.append('    <%s>' % sname)
                for layer in layers:
                    out.append('      <Layer%s/>' % attr_text(layer_attrs(layer)))
                out.append('    </%s>' % sname)
        out.append('  </%s>' % name)
    out.append('</Style>')
    return ('\n'.join(out) + '\n').encode('utf-8')


def check_cells(sheet):
    # Ink only inside the cells, and no two cells overlap.
    inside = [[0] * SHEET_W for _ in range(SHEET_H)]
    for name, (l, t, r, b) in CELLS.items():
        for y in range(t, b):
            for x in range(l, r):
                assert not inside[y][x], 'cells overlap at %s' % name
                inside[y][x] = 1
    for y in range(SHEET_H):
        for x in range(SHEET_W):
            assert inside[y][x] or not sheet.a[y][x], 'ink outside the cells at %d,%d' % (x, y)


def outputs():
    files = {}
    sheets = {}
    for style in STYLES:
        files[style + '.xml'] = write_xml(style)
        bold = style in BOLD
        if bold not in sheets:  # the sheets differ only in their glyph weight
            sheet = draw_sheet(style)
            check_cells(sheet)
            sheets[bold] = sheet.bmp()
        files[style + '.bmp'] = sheets[bold]
    return files


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    check = '--check' in argv
    if '--out' in argv:
        root = argv[argv.index('--out') + 1]
    files = outputs()
    if check:
        stale = []
        for name, data in files.items():
            path = os.path.join(root, name)
            try:
                with open(path, 'rb') as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        for name in stale:
            print('differs from the generator: resources/' + name, file=sys.stderr)
        return 1 if stale else 0
    os.makedirs(root, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(root, name), 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
