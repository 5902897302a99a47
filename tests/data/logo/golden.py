#!/usr/bin/env python3
# Computes the golden results of tests/logo: gray levels of colours whose exact
# decimal value lies on a half (the extended precision computation decides
# which way they go) and the dithered black/white result of two small
# gradients. Independent of the C++ code: exact fractions, with the 64-bit
# significand rounding of the x87 extended format emulated step by step.
# Run once by hand: python3 golden.py
from fractions import Fraction
import math


def ext(x):
    """Round a Fraction to the nearest extended value (64-bit significand), ties to even."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = math.floor(math.log2(x.numerator) - math.log2(x.denominator))
    while Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    scale = Fraction(2) ** (63 - e)
    m = x * scale
    q, r = divmod(m.numerator, m.denominator)
    if 2 * r > m.denominator or (2 * r == m.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale


C = [ext(Fraction(299, 1000)), ext(Fraction(587, 1000)), ext(Fraction(114, 1000))]


def gray(r, g, b):
    s = ext(C[0] * r)
    s = ext(s + ext(C[1] * g))
    s = ext(s + ext(C[2] * b))
    return round(s)  # Fraction round: ties to even


def diffuse(cells, stride, rows):
    n = len(cells)

    def add(i, d):
        if 0 <= i < n:
            cells[i] += d

    for r in range(rows):
        for c in range(1, stride):
            i = r * stride + c
            v = cells[i]
            if v <= 128:
                e, s, cells[i] = max(v, 0), 1, 0
            else:
                e, s, cells[i] = max(255 - v, 0), -1, 255
            add(i + 1, s * (e >> 1))
            add(i + stride, s * (e >> 2))
            add(i + stride + 1, s * (e >> 3))
            add(i + stride - 1, s * (e >> 3))


def gradient(x, y):
    return max(0, min(255, 96 + 4 * x + 16 * y))


W, H = 16, 4

print("gray levels (red, green, blue, gray); the exact decimal value of all but the first five is a half:")
for r, g, b in [(255, 0, 0), (0, 255, 0), (0, 0, 255), (128, 128, 128), (255, 255, 255),
                (5, 195, 110), (5, 247, 44), (11, 91, 121), (17, 91, 0), (74, 130, 176), (91, 247, 143)]:
    print("  {%d, %d, %d, %d}," % (r, g, b, gray(r, g, b)))

print("in-place conversion of a %dx%d gradient on the 120 x 384 buffer (1 = white):" % (W, H))
buf = [255] * (120 * 384)
for y in range(H):
    for x in range(W):
        buf[y * 384 + x] = gray(gradient(x, y), gradient(x, y), gradient(x, y))
diffuse(buf, 384, 120)
for y in range(H):
    print('  "' + "".join("1" if buf[y * 384 + x] > 128 else "0" for x in range(W)) + '",')

print("file-to-file conversion of the same gradient as a %dx%d bitmap:" % (W, H))
buf = [gray(gradient(x, y), gradient(x, y), gradient(x, y)) for y in range(H) for x in range(W)]
diffuse(buf, W, H)
for y in range(H):
    print('  "' + "".join("1" if buf[y * W + x] > 128 else "0" for x in range(W)) + '",')
