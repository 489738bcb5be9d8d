#!/usr/bin/env python3
"""Writes src/library/data/design_library.json: the 38 line drawings of the design library.

Every design is composed here from parametric shapes in the 300 x 200 template frame (mm, y
down): one closed outline to cut and engraved details. Run it again after changing a drawing:
    python3 scripts/design_library_gen.py
"""
import json
import math
import os

W, H = 300, 200
CX, CY = 150, 100
MATERIAL = "Basswood plywood 3 mm"


def r2(v):
    return round(v + 0.0, 2)


def flat(points):
    return [r2(c) for p in points for c in p]


def closed(points):
    return points if points[0] == points[-1] else points + [points[0]]


def cut(points):
    return {"type": "polyline", "mode": "cut", "pts": flat(closed(points))}


def line(points, close=False):
    return {"type": "polyline", "mode": "engrave", "pts": flat(closed(points) if close else points)}


def text(s, x, y, w, h, size, family="sans", bold=True):
    return {"type": "text", "mode": "engrave", "text": s, "x": x, "y": y, "w": w, "h": h,
            "fontSize": size, "fontFamily": family, "bold": bold}


def arc(cx, cy, rx, ry, a0, a1, n=24, rot=0.0):
    """Points on an ellipse from angle a0 to a1 (degrees; 0 to the right, 90 down)."""
    cr, sr = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return out


def ellipse(cx, cy, rx, ry, n=36, rot=0.0):
    return arc(cx, cy, rx, ry, 0, 360, n, rot)[:-1]


def circle(cx, cy, r, n=40):
    return ellipse(cx, cy, r, r, n)


def star(cx, cy, outer, inner=None, tips=5, rot=-90.0):
    inner = inner if inner is not None else outer * 0.38
    out = []
    for i in range(tips * 2):
        rr = outer if i % 2 == 0 else inner
        a = math.radians(rot + 180.0 * i / tips)
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return out


def heart(cx, cy, size, n=48):
    """A heart about size wide, centred near (cx, cy), point down."""
    out = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        out.append((cx + x * size / 34, cy - (y + 2) * size / 34))
    return out


def rounded(left, top, right, bottom, r, k=6):
    out = []
    corners = [(right - r, top + r, -90), (right - r, bottom - r, 0), (left + r, bottom - r, 90),
               (left + r, top + r, 180)]
    for cx, cy, start in corners:
        out += arc(cx, cy, r, r, start, start + 90, k)
    return out


def move(points, dx, dy, s=1.0, mirror=False, ox=0.0, oy=0.0):
    """Points scaled by s about (ox, oy), mirrored left-right there, then moved."""
    out = []
    for x, y in points:
        x, y = (x - ox) * s, (y - oy) * s
        out.append(((-x if mirror else x) + ox + dx, y + oy + dy))
    return out


def mirror_x(points, axis=CX):
    return [(2 * axis - x, y) for x, y in points]


def head_with_ears(cx, cy, r, ears, n=72):
    """A round head outline with ears: each ear (a0, a1, tips) replaces the arc between angles
    a0 and a1 (degrees, clockwise on screen from the right) by the tip points."""
    out = []
    i = 0
    ears = sorted(ears)
    angles = [360.0 * k / n - 180 for k in range(n)]
    ear_index = 0
    for a in angles:
        while ear_index < len(ears) and a >= ears[ear_index][0]:
            a0, a1, tips = ears[ear_index]
            out.append((cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))))
            out += tips
            out.append((cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))))
            ear_index += 1
        if any(e[0] <= a <= e[1] for e in ears):
            continue
        out.append((cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))))
        i += 1
    return out


def inside_heart(x, y, cx, cy, size):
    pts = heart(cx, cy, size, 96)
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def face(cx, cy, eye_dx, eye_y, eye_r, nose_y, nose_w, mouth=True):
    els = [line(circle(cx - eye_dx, eye_y, eye_r, 16), True),
           line(circle(cx + eye_dx, eye_y, eye_r, 16), True),
           line([(cx - nose_w, nose_y), (cx + nose_w, nose_y), (cx, nose_y + nose_w * 0.9)], True)]
    if mouth:
        els.append(line(arc(cx - nose_w * 0.9, nose_y + nose_w * 0.9, nose_w * 0.9, nose_w * 0.8,
                            0, 150, 10)))
        els.append(line(arc(cx + nose_w * 0.9, nose_y + nose_w * 0.9, nose_w * 0.9, nose_w * 0.8,
                            180, 30, 10)))
    return els


# ---- animals -------------------------------------------------------------------------------

def tribal_wolf():
    ears = [(-150, -115, [(95, 8)]), (-65, -30, [(205, 8)])]
    head = head_with_ears(CX, 105, 78, ears)
    els = [cut(head)]
    # Sharp tribal flames sweeping back from the snout along each cheek.
    flame = [(150, 180), (118, 150), (92, 140), (108, 128), (72, 112), (100, 106), (80, 80),
             (112, 92), (108, 60), (128, 86)]
    els.append(line(flame))
    els.append(line(mirror_x(flame)))
    els.append(line([(128, 86), (150, 70), (172, 86)]))
    els.append(line([(118, 106), (140, 100), (132, 112)], True))
    els.append(line(mirror_x([(118, 106), (140, 100), (132, 112)]), True))
    els.append(line([(140, 140), (160, 140), (150, 152)], True))
    els.append(line([(150, 152), (150, 164), (140, 170)]))
    els.append(line([(150, 164), (160, 170)]))
    els.append(line([(100, 40), (110, 62), (122, 58)]))
    els.append(line(mirror_x([(100, 40), (110, 62), (122, 58)])))
    return ("Tribal wolf", "部落狼", "animals", els)


def koi():
    els = [cut(circle(CX, CY, 95, 72))]
    body = arc(150, 100, 70, 26, 180, 360, 20) + arc(150, 100, 70, 30, 0, 180, 20)
    body = [(x, y) for x, y in body]
    els.append(line(body, True))
    els.append(line([(220, 100), (250, 70), (242, 100), (252, 132), (220, 100)]))
    els.append(line([(140, 75), (160, 56), (190, 62), (185, 78)]))
    els.append(line([(130, 126), (140, 144), (155, 128)]))
    els.append(line(circle(100, 94, 4, 12), True))
    els.append(line([(82, 104), (70, 114), (64, 128)]))
    for i, x in enumerate(range(120, 210, 16)):
        for y in (88, 104):
            els.append(line(arc(x + (8 if y == 104 else 0), y, 8, 8, -60, 60, 6)))
    els.append(line(arc(150, 170, 50, 6, 180, 360, 16)))
    els.append(line(arc(150, 30, 40, 5, 0, 180, 14)))
    return ("Koi fish", "锦鲤", "animals", els)


def eagle():
    els = [cut(rounded(20, 15, 280, 185, 22))]
    wing = [(150, 95), (130, 80), (100, 60), (60, 42), (36, 40), (52, 56), (40, 62), (60, 72),
            (48, 80), (70, 88), (60, 98), (88, 102), (84, 112), (112, 110), (135, 112)]
    els.append(line(wing))
    els.append(line(mirror_x(wing)))
    els.append(line(arc(150, 92, 14, 12, 180, 360, 12)))
    els.append(line([(150, 80), (166, 84), (158, 92), (150, 92)]))
    els.append(line(circle(153, 85, 2, 10), True))
    els.append(line([(135, 112), (150, 104), (165, 112)]))
    els.append(line([(135, 112), (132, 150), (142, 144), (150, 156), (158, 144), (168, 150),
                     (165, 112)]))
    els.append(line([(140, 150), (136, 166)]))
    els.append(line([(160, 150), (164, 166)]))
    return ("Soaring eagle", "雄鹰", "animals", els)


def cat():
    ears = [(-145, -110, [(88, 18), (100, 40)]), (-70, -35, [(200, 40), (212, 18)])]
    els = [cut(head_with_ears(CX, 110, 75, ears))]
    els.append(line([(94, 34), (102, 54), (115, 46)], True))
    els.append(line(mirror_x([(94, 34), (102, 54), (115, 46)]), True))
    for side in (-1, 1):
        ex = 150 + side * 30
        els.append(line(arc(ex, 100, 14, 9, 0, 360, 20), True))
        els.append(line([(ex, 92), (ex, 108)]))
        for dy in (-6, 2, 10):
            els.append(line([(150 + side * 22, 132 + dy / 2), (150 + side * 62, 124 + dy * 1.6)]))
    els.append(line([(142, 122), (158, 122), (150, 130)], True))
    els.append(line(arc(143, 134, 7, 6, 0, 150, 8)))
    els.append(line(arc(157, 134, 7, 6, 180, 30, 8)))
    els.append(line([(150, 130), (150, 134)]))
    return ("Cat face", "猫咪", "animals", els)


def dinosaur():
    els = [cut(rounded(15, 20, 285, 180, 20))]
    body = [(40, 150), (60, 130), (90, 110), (120, 100), (150, 100), (170, 90), (190, 70),
            (200, 48), (214, 38), (236, 40), (246, 48), (236, 56), (220, 56), (212, 74),
            (200, 104), (196, 130), (192, 160), (178, 160), (176, 136), (150, 136), (146, 160),
            (132, 160), (130, 138), (110, 136), (108, 160), (94, 160), (92, 134), (70, 140),
            (40, 150)]
    els.append(line(body))
    for i, (x, y) in enumerate([(92, 108), (110, 101), (128, 99), (146, 99), (164, 93)]):
        els.append(line([(x - 7, y + 2), (x, y - 10), (x + 7, y - 1)]))
    els.append(line(circle(228, 45, 2.2, 10), True))
    els.append(line([(236, 52), (244, 50)]))
    els.append(line(arc(150, 120, 30, 10, 200, 340, 12)))
    els.append(line([(30, 168), (270, 168)]))
    return ("Friendly dinosaur", "小恐龙", "animals", els)


def puppy():
    els = [cut(circle(CX, CY, 92, 72))]
    els.append(line(arc(150, 100, 55, 58, 0, 360, 40), True))
    for side in (-1, 1):
        ear = ellipse(150 + side * 62, 100, 18, 40, 24, side * -20)
        els.append(line(ear, True))
    els += face(150, 100, 20, 88, 5, 115, 9)
    els.append(line(arc(150, 136, 8, 10, 0, 180, 10)))
    els.append(line(circle(133, 85, 2, 8), True))
    return ("Happy puppy", "小狗", "animals", els)


def bunny():
    head = head_with_ears(CX, 125, 60, [
        (-125, -100, arc(125, 45, 16, 44, 120, 290, 14)),
        (-80, -55, arc(175, 45, 16, 44, 250, 420, 14))])
    els = [cut(head)]
    els.append(line(ellipse(125, 48, 7, 30, 20), True))
    els.append(line(ellipse(175, 48, 7, 30, 20), True))
    els += face(150, 125, 22, 115, 4.5, 138, 6)
    for side in (-1, 1):
        for dy in (-4, 4):
            els.append(line([(150 + side * 12, 141 + dy / 2), (150 + side * 50, 138 + dy * 2)]))
    return ("Bunny", "小兔子", "animals", els)


def tiger_cub():
    ears = [(-140, -105, arc(100, 42, 18, 18, 150, 350, 12)),
            (-75, -40, arc(200, 42, 18, 18, 190, 390, 12))]
    els = [cut(head_with_ears(CX, 108, 76, ears))]
    els.append(line(circle(100, 42, 9, 16), True))
    els.append(line(circle(200, 42, 9, 16), True))
    els += face(150, 108, 26, 98, 6, 128, 9)
    for x0 in (138, 150, 162):
        els.append(line([(x0 - 4, 48), (x0, 58), (x0 + 4, 48)] if x0 != 150 else
                        [(150, 40), (150, 62)]))
    for side in (-1, 1):
        for k in range(3):
            y = 92 + k * 18
            els.append(line([(150 + side * 70, y), (150 + side * 52, y + 6),
                             (150 + side * 64, y + 10)]))
    els.append(line(ellipse(150, 138, 26, 16, 28), True))
    return ("Tiger cub", "小老虎", "animals", els)


def sheep():
    bumps = []
    for i in range(16):
        a0 = 360 * i / 16
        a1 = 360 * (i + 1) / 16
        mid = (a0 + a1) / 2
        bx, by = CX + 78 * math.cos(math.radians(mid)), CY + 70 * math.sin(math.radians(mid))
        bumps += arc(bx, by, 17, 15, mid - 90, mid + 90, 8)
    els = [cut(bumps)]
    els.append(line(ellipse(150, 96, 30, 38, 32), True))
    els.append(line(ellipse(112, 80, 14, 7, 16, 20), True))
    els.append(line(ellipse(188, 80, 14, 7, 16, -20), True))
    els.append(line(circle(138, 90, 4, 12), True))
    els.append(line(circle(162, 90, 4, 12), True))
    els.append(line([(144, 112), (156, 112), (150, 118)], True))
    els.append(line(arc(150, 118, 8, 6, 20, 160, 10)))
    for x in (120, 132, 168, 180):
        els.append(line([(x, 150), (x, 166)]))
    return ("Fluffy sheep", "小绵羊", "animals", els)


def swan():
    els = [cut(circle(CX, CY, 94, 72))]
    # The neck bows forward, then back, to a head that looks ahead and down.
    centre = [(100 - 16 * math.sin(math.pi * 1.1 * t / 20), 124 - 66 * t / 20) for t in range(21)]
    front = [(x - 4.5, y) for x, y in centre]
    back = [(x + 4.5, y) for x, y in centre]
    els.append(line(front + back[::-1]))
    els.append(line(ellipse(104, 54, 12, 8, 24), True))
    els.append(line([(93, 51), (76, 60), (93, 58)], True))
    els.append(line(circle(101, 52, 1.8, 8), True))
    body = ([(95, 126)] + arc(155, 124, 62, 26, 180, 0, 24)[1:] +
            [(226, 100), (204, 114), (160, 112), (120, 116), (95, 126)])
    els.append(line(body))
    wing = [(118, 122), (150, 104), (186, 96), (214, 100), (196, 112), (204, 116), (176, 124),
            (186, 130), (150, 132), (118, 122)]
    els.append(line(wing))
    for y, w in ((160, 60), (170, 44)):
        pts = [(150 - w + 10 * i, y + (2 if i % 2 else -2)) for i in range(int(2 * w / 10) + 1)]
        els.append(line(pts))
    return ("Graceful swan", "天鹅", "animals", els)


def teddy():
    ears = [(-145, -100, arc(98, 40, 24, 24, 140, 370, 16)),
            (-80, -35, arc(202, 40, 24, 24, 170, 400, 16))]
    els = [cut(head_with_ears(CX, 108, 74, ears))]
    els.append(line(circle(98, 40, 12, 18), True))
    els.append(line(circle(202, 40, 12, 18), True))
    els.append(line(ellipse(150, 128, 28, 22, 28), True))
    els.append(line(ellipse(150, 118, 10, 6, 16), True))
    els.append(line([(150, 124), (150, 134)]))
    els.append(line(arc(150, 128, 12, 10, 30, 150, 10)))
    els.append(line(circle(124, 94, 6, 14), True))
    els.append(line(circle(176, 94, 6, 14), True))
    return ("Teddy bear", "泰迪熊", "animals", els)


def wolf_portrait():
    els = [cut(circle(CX, CY, 95, 72))]
    els.append(line(circle(204, 58, 24, 32), True))
    wolf = [(96, 176), (92, 150), (96, 124), (104, 104), (112, 86), (116, 66), (114, 44),
            (126, 56), (136, 54), (162, 32), (168, 36), (160, 44), (166, 48), (152, 56),
            (146, 64), (142, 82), (146, 104), (152, 126), (156, 150), (162, 176)]
    els.append(line(wolf, True))
    els.append(line([(130, 60), (138, 58)]))
    els.append(line([(118, 100), (124, 112), (120, 126)]))
    els.append(line([(130, 140), (132, 176)]))
    els.append(line([(142, 82), (136, 92), (144, 96), (138, 104)]))
    els.append(line([(60, 176), (240, 176)]))
    for x, y in ((84, 60), (70, 96), (236, 112)):
        els.append(line(star(x, y, 5), True))
    return ("Howling wolf", "月下狼嚎", "animals", els)


def butterfly():
    els = [cut(circle(CX, CY, 94, 72))]
    for side in (-1, 1):
        els.append(line(ellipse(150 + side * 40, 72, 40, 30, 36, side * 30), True))
        els.append(line(ellipse(150 + side * 34, 130, 28, 22, 30, side * -30), True))
        els.append(line(circle(150 + side * 46, 70, 10, 16), True))
        els.append(line(circle(150 + side * 34, 132, 7, 14), True))
        els.append(line(arc(150 + side * 24, 30, 20, 22, 90 if side > 0 else 0,
                            180 if side > 0 else 90, 10)))
    els.append(line(ellipse(150, 100, 6, 48, 24), True))
    els.append(line(circle(150, 48, 7, 14), True))
    return ("Butterfly", "蝴蝶", "animals", els)


# ---- love ----------------------------------------------------------------------------------

def heart_mosaic():
    els = [cut(heart(CX, 100, 205, 64))]
    for gy in range(30, 190, 18):
        for gx in range(40, 264, 18):
            cx, cy = gx + (9 if (gy // 18) % 2 else 0), gy
            if all(inside_heart(cx + dx, cy + dy, CX, 100, 205)
                   for dx, dy in ((-9, -8), (9, -8), (0, 9), (-9, 6), (9, 6))):
                els.append(line(heart(cx, cy, 13, 20), True))
    return ("Heart mosaic", "爱心马赛克", "love", els)


def be_my_love():
    els = [cut(heart(CX, 100, 205, 64))]
    els.append(line(heart(CX, 100, 182, 64), True))
    els.append(text("BE MY", 90, 66, 120, 26, 22))
    els.append(text("LOVE", 85, 96, 130, 34, 30))
    els.append(line(heart(108, 148, 14, 20), True))
    els.append(line(heart(192, 148, 14, 20), True))
    els.append(line(heart(150, 160, 18, 20), True))
    return ("Be my love", "做我的爱人", "love", els)


def valentine_birds():
    els = [cut(heart(CX, 100, 205, 64))]
    for side in (-1, 1):
        bx = 150 + side * 42
        body = ellipse(bx, 104, 26, 18, 28, side * -15)
        els.append(line(body, True))
        els.append(line(circle(150 + side * 22, 80, 13, 20), True))
        els.append(line([(150 + side * 10, 76), (150 + side * 2, 80), (150 + side * 10, 84)]))
        els.append(line(circle(150 + side * 20, 78, 2, 8), True))
        els.append(line(arc(bx + side * 6, 104, 18, 10, 200 if side > 0 else -20,
                            340 if side > 0 else 160, 10)))
        els.append(line([(bx + side * 22, 108), (bx + side * 34, 100), (bx + side * 32, 114),
                         (bx + side * 20, 116)]))
    els.append(line(heart(150, 56, 18, 20), True))
    els.append(line([(110, 140), (190, 140)]))
    return ("Valentine lovebirds", "情人节爱情鸟", "love", els)


# ---- seasonal ------------------------------------------------------------------------------

def burst(cx, cy, r, rays=12):
    return [line([(cx + r * 0.35 * math.cos(a), cy + r * 0.35 * math.sin(a)),
                  (cx + r * math.cos(a), cy + r * math.sin(a))])
            for a in (2 * math.pi * i / rays for i in range(rays))]


def happy_new_year():
    els = [cut(rounded(15, 15, 285, 185, 18))]
    els.append(line(rounded(24, 24, 276, 176, 12), True))
    els += burst(70, 60, 28) + burst(232, 56, 24) + burst(150, 44, 16, 10)
    els.append(text("HAPPY", 80, 80, 140, 28, 24))
    els.append(text("NEW YEAR", 50, 114, 200, 32, 28))
    for x, y in ((44, 156), (256, 154), (100, 160), (200, 160)):
        els.append(line(star(x, y, 7), True))
    return ("Happy New Year", "新年快乐", "seasonal", els)


def snowman():
    circles = [(150, 60, 30), (150, 110, 40), (150, 158, 40)]
    # Where each pair of stacked circles meets, as an angle on each of them.
    def meet(upper, lower):
        (x0, y0, ra), (_, y1, rb) = upper, lower
        d = y1 - y0
        a = (ra * ra - rb * rb + d * d) / (2 * d)
        half = math.sqrt(ra * ra - a * a)
        return math.degrees(math.atan2(a, half)), math.degrees(math.atan2(a - d, half))
    top_low, mid_high = meet(circles[0], circles[1])
    mid_low, bot_high = meet(circles[1], circles[2])
    outline = (arc(150, 60, 30, 30, 180 - top_low, 360 + top_low, 30) +
               arc(150, 110, 40, 40, mid_high, mid_low, 10) +
               arc(150, 158, 40, 40, bot_high, 180 - bot_high, 40)[:-1] +
               arc(150, 110, 40, 40, 180 - mid_low, 180 - mid_high, 10))
    outline = [(x, min(y, 196)) for x, y in outline]
    els = [cut(outline)]
    els.append(line([(128, 40), (172, 40), (166, 14), (134, 14)], True))
    els.append(line([(128, 34), (172, 34)]))
    els.append(line(circle(140, 56, 3, 10), True))
    els.append(line(circle(160, 56, 3, 10), True))
    els.append(line([(150, 62), (172, 68), (150, 68)], True))
    els.append(line(arc(150, 70, 10, 6, 20, 160, 8)))
    els.append(line([(122, 86), (178, 86), (176, 94), (124, 94)], True))
    els.append(line([(164, 94), (170, 118), (160, 118), (156, 94)]))
    for y in (112, 132, 156, 176):
        els.append(line(circle(150, y, 4, 12), True))
    return ("Snowman", "雪人", "seasonal", els)


def rocket():
    body = [(150, 12), (168, 40), (174, 70), (174, 130), (196, 156), (196, 178), (174, 164),
            (126, 164), (104, 178), (104, 156), (126, 130), (126, 70), (132, 40)]
    els = [cut(body)]
    els.append(line(circle(150, 80, 12, 20), True))
    els.append(line(circle(150, 80, 7, 16), True))
    els.append(line([(128, 46), (172, 46)]))
    els.append(line([(126, 120), (174, 120)]))
    els.append(line([(150, 120), (150, 164)]))
    els += burst(60, 56, 30, 14) + burst(238, 62, 26, 12)
    for x, y in ((60, 140), (240, 140), (90, 30), (212, 24)):
        els.append(line(star(x, y, 8), True))
    return ("Firework rocket", "烟花火箭", "seasonal", els)


def jack_o_lantern():
    lobes = (arc(150, 110, 110, 72, 0, 360, 60)[:-1])
    outline = [(x, y) for x, y in lobes if not (140 <= x <= 160 and y < 60)]
    k = min(range(len(outline)), key=lambda i: abs(outline[i][0] - 160) + outline[i][1])
    outline = outline[:k] + [(160, 40), (168, 20), (152, 18), (142, 40)] + outline[k:]
    els = [cut(outline)]
    els.append(line([(100, 74), (126, 104), (76, 104)], True))
    els.append(line([(200, 74), (224, 104), (174, 104)], True))
    els.append(line([(150, 108), (162, 126), (138, 126)], True))
    mouth = [(80, 134), (100, 146), (110, 136), (124, 150), (138, 138), (150, 152), (162, 138),
             (176, 150), (190, 136), (200, 146), (220, 134), (200, 166), (150, 176), (100, 166)]
    els.append(line(mouth, True))
    els.append(line(arc(150, 110, 55, 68, 210, 330, 16)))
    return ("Jack-o'-lantern", "南瓜灯", "seasonal", els)


def snowflake():
    hexagon = [(CX + 96 * math.cos(math.radians(60 * i)), CY + 96 * math.sin(math.radians(60 * i)))
               for i in range(6)]
    els = [cut(hexagon)]
    for i in range(6):
        a = math.radians(60 * i + 30)
        ca, sa = math.cos(a), math.sin(a)
        els.append(line([(CX + 8 * ca, CY + 8 * sa), (CX + 76 * ca, CY + 76 * sa)]))
        for d, b in ((30, 16), (52, 12)):
            px, py = CX + d * ca, CY + d * sa
            for turn in (-1, 1):
                t = a + turn * math.radians(45)
                els.append(line([(px, py), (px + b * math.cos(t), py + b * math.sin(t))]))
    els.append(line(star(CX, CY, 12, 6, 6), True))
    return ("Snowflake", "雪花", "seasonal", els)


# ---- flags ---------------------------------------------------------------------------------

def flag_frame():
    return [cut(rounded(20, 30, 280, 170, 6)), line([(26, 36), (274, 36), (274, 164), (26, 164)],
                                                    True)]


def flag_usa():
    els = flag_frame()
    stripe = 128 / 13
    for i in range(1, 13):
        y = 36 + i * stripe
        els.append(line([(126 if i < 7 else 26, y), (274, y)]))
    els.append(line([(26, 36), (126, 36), (126, 36 + 7 * stripe), (26, 36 + 7 * stripe)], True))
    for row in range(9):
        for col in range(6 if row % 2 == 0 else 5):
            x = 34 + col * 17 + (8.5 if row % 2 else 0)
            y = 41 + row * 7.5
            els.append(line(star(x, y, 3), True))
    return ("USA flag", "美国国旗", "flags", els)


def flag_china():
    els = flag_frame()
    els.append(line(star(70, 76, 26), True))
    for x, y in ((110, 50), (126, 66), (126, 90), (110, 106)):
        rot = math.degrees(math.atan2(76 - y, 70 - x))
        els.append(line(star(x, y, 8, rot=rot), True))
    return ("China flag", "中国国旗", "flags", els)


def flag_uk():
    els = flag_frame()
    l, t, r, b = 26, 36, 274, 164
    d = 10
    for sx, sy in ((1, 1), (1, -1)):
        y0, y1 = (t, b) if sy > 0 else (b, t)
        els.append(line([(l, y0 + sy * d), (r - d * 1.9, y1), (r, y1), (r, y1 - sy * d),
                          (l + d * 1.9, y0), (l, y0)], True))
    cx, cy, a = 150, 100, 16
    els.append(line([(cx - a, t), (cx + a, t), (cx + a, cy - a), (r, cy - a), (r, cy + a),
                     (cx + a, cy + a), (cx + a, b), (cx - a, b), (cx - a, cy + a), (l, cy + a),
                     (l, cy - a), (cx - a, cy - a)], True))
    els.append(line([(cx - 9, t), (cx + 9, t), (cx + 9, cy - 9), (r, cy - 9), (r, cy + 9),
                     (cx + 9, cy + 9), (cx + 9, b), (cx - 9, b), (cx - 9, cy + 9), (l, cy + 9),
                     (l, cy - 9), (cx - 9, cy - 9)], True))
    return ("UK flag", "英国国旗", "flags", els)


def flag_eu():
    els = flag_frame()
    for i in range(12):
        a = math.radians(30 * i - 90)
        els.append(line(star(150 + 44 * math.cos(a), 100 + 44 * math.sin(a), 8), True))
    return ("EU flag", "欧盟旗帜", "flags", els)


def heraldic_eagle():
    shield = ([(50, 20), (250, 20), (250, 100)] + arc(150, 100, 100, 88, 0, 90, 14)[1:] +
              arc(150, 100, 100, 88, 90, 180, 14)[1:])
    els = [cut(shield)]
    els.append(line([(58, 28), (242, 28), (242, 100)] + arc(150, 100, 92, 80, 0, 180, 24)[1:],
                    True))
    wing = [(136, 70), (120, 52), (96, 40), (72, 38), (80, 50), (68, 54), (80, 64), (70, 70),
            (84, 78), (76, 86), (94, 90), (90, 100), (110, 100), (136, 104)]
    els.append(line(wing))
    els.append(line(mirror_x(wing)))
    els.append(line([(136, 70), (138, 56), (150, 48), (162, 56), (164, 70)]))
    els.append(line([(150, 48), (160, 44), (168, 50), (160, 54)]))
    els.append(line(circle(156, 52, 1.8, 8), True))
    els.append(line([(136, 70), (132, 104), (136, 136), (150, 130), (164, 136), (168, 104),
                     (164, 70)]))
    els.append(line([(136, 136), (128, 160), (142, 150), (150, 168), (158, 150), (172, 160),
                     (164, 136)]))
    els.append(line([(136, 104), (116, 118), (110, 130)]))
    els.append(line(mirror_x([(136, 104), (116, 118), (110, 130)])))
    els.append(line([(138, 44), (142, 32), (150, 40), (158, 32), (162, 44)]))
    return ("Heraldic eagle", "纹章鹰", "flags", els)


# ---- zodiac --------------------------------------------------------------------------------

def zodiac(name, zh, glyph):
    els = [cut(circle(CX, CY, 94, 80)), line(circle(CX, CY, 86, 80), True)]
    for i in range(12):
        a = math.radians(30 * i - 90)
        els.append(line([(CX + 78 * math.cos(a), CY + 78 * math.sin(a)),
                         (CX + 86 * math.cos(a), CY + 86 * math.sin(a))]))
    els += [line(stroke) for stroke in glyph]
    els.append(text(name.upper(), 95, 142, 110, 18, 14))
    return (name, zh, "zodiac", els)


G = (150, 86)  # the glyph's centre


def gx(points, dx=0, dy=0):
    return [(G[0] + x + dx, G[1] + y + dy) for x, y in points]


def zodiac_signs():
    return [
        zodiac("Aries", "白羊座", [
            gx(arc(-14, -18, 14, 14, 180, 360, 12)[::-1] + [(0, -18), (0, 40)])[:0] +
            gx(arc(-14, -18, 14, 14, 360, 180, 12) + [(-28, -10)])[:0] +
            gx([(-28, -8)] + arc(-14, -18, 14, 14, 180, 360, 12) + [(0, 40)]),
            gx([(28, -8)] + arc(14, -18, 14, 14, 0, -180, 12) + [(0, 40)])]),
        zodiac("Taurus", "金牛座", [
            gx(circle(0, 14, 22, 32) + [circle(0, 14, 22, 32)[0]]),
            gx(arc(0, -32, 30, 22, 20, 160, 16))]),
        zodiac("Gemini", "双子座", [
            gx(arc(0, -50, 34, 14, 40, 140, 12)), gx(arc(0, 50, 34, 14, 220, 320, 12)),
            gx([(-12, -38), (-12, 38)]), gx([(12, -38), (12, 38)])]),
        zodiac("Cancer", "巨蟹座", [
            gx([(32, -16)] + arc(0, -10, 32, 18, -30, -180, 14)),
            gx(circle(-22, -6, 9, 16) + [circle(-22, -6, 9, 16)[0]]),
            gx([(-32, 16)] + arc(0, 10, 32, 18, 150, 0, 14)),
            gx(circle(22, 6, 9, 16) + [circle(22, 6, 9, 16)[0]])]),
        zodiac("Leo", "狮子座", [
            gx(arc(-16, 16, 12, 12, 0, 360, 20) + arc(4, -12, 18, 22, 150, 360, 16) +
               arc(26, 14, 10, 20, 180, 90, 10)[1:] + [(40, 30)])]),
        zodiac("Virgo", "处女座", [
            gx([(-34, -24), (-26, -30), (-26, 34)]),
            gx([(-26, -18)] + arc(-13, -18, 13, 12, 180, 360, 8) + [(0, 34)]),
            gx([(0, -18)] + arc(13, -18, 13, 12, 180, 360, 8) + [(26, 20)] +
               arc(32, 20, 8, 10, 180, 90, 8)[1:] + [(18, 40)])]),
        zodiac("Libra", "天秤座", [
            gx([(-36, 8), (-14, 8)] + arc(0, -4, 16, 18, 140, 400, 20)[2:-2] + [(14, 8), (36, 8)]),
            gx([(-36, 24), (36, 24)])]),
        zodiac("Scorpio", "天蝎座", [
            gx([(-38, -24), (-30, -30), (-30, 30)]),
            gx([(-30, -18)] + arc(-17, -18, 13, 12, 180, 360, 8) + [(-4, 30)]),
            gx([(-4, -18)] + arc(9, -18, 13, 12, 180, 360, 8) + [(22, 22), (30, 32), (40, 22)]),
            gx([(32, 20), (40, 22), (38, 30)])]),
        zodiac("Sagittarius", "射手座", [
            gx([(-30, 36), (32, -26)]), gx([(8, -28), (32, -26), (30, -2)]),
            gx([(-20, -4), (6, 22)])]),
        zodiac("Capricorn", "摩羯座", [
            gx([(-36, -30), (-24, 30), (-6, -28)] + arc(4, 10, 16, 40, 180, 250, 6)[:0] +
               [(6, 26)] + arc(18, 18, 12, 12, 180, 540, 20) + [(0, 40)])]),
        zodiac("Aquarius", "水瓶座", [
            gx([(-36, -6), (-24, -18), (-12, -6), (0, -18), (12, -6), (24, -18), (36, -6)]),
            gx([(-36, 16), (-24, 4), (-12, 16), (0, 4), (12, 16), (24, 4), (36, 16)])]),
        zodiac("Pisces", "双鱼座", [
            gx(arc(-44, 0, 24, 36, -70, 70, 14)), gx(arc(44, 0, 24, 36, 110, 250, 14)),
            gx([(-28, 0), (28, 0)])]),
    ]


DESIGNS = [
    ("design-tribal-wolf", tribal_wolf), ("design-koi", koi), ("design-eagle", eagle),
    ("design-heart-mosaic", heart_mosaic), ("design-cat", cat), ("design-be-my-love", be_my_love),
    ("design-valentine-birds", valentine_birds), ("design-happy-new-year", happy_new_year),
    ("design-dinosaur", dinosaur), ("design-puppy", puppy), ("design-bunny", bunny),
    ("design-tiger-cub", tiger_cub), ("design-snowman", snowman), ("design-sheep", sheep),
    ("design-swan", swan), ("design-rocket", rocket), ("design-teddy", teddy),
    ("design-jack-o-lantern", jack_o_lantern), ("design-snowflake", snowflake),
    ("design-wolf-portrait", wolf_portrait), ("design-flag-usa", flag_usa),
    ("design-flag-china", flag_china), ("design-flag-uk", flag_uk), ("design-flag-eu", flag_eu),
    ("design-butterfly", butterfly), ("design-heraldic-eagle", heraldic_eagle),
]
ZODIAC_IDS = ["aries", "taurus", "gemini", "cancer", "leo", "virgo", "libra", "scorpio",
              "sagittarius", "capricorn", "aquarius", "pisces"]


def main():
    library = {}
    made = [(design_id, build()) for design_id, build in DESIGNS]
    made += [("design-zodiac-" + z, sign) for z, sign in zip(ZODIAC_IDS, zodiac_signs())]
    for design_id, (title, zh, cat, elements) in made:
        for el in elements:
            pts = el.get("pts", [])
            if any(not (0 <= v <= (W if i % 2 == 0 else H)) for i, v in enumerate(pts)):
                raise SystemExit(f"{design_id}: a point leaves the frame")
        library[design_id] = {"title": title, "zh": zh, "material": MATERIAL, "cat": cat,
                              "elements": elements}
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "src", "library", "data", "design_library.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(library, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
