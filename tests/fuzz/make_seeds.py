#!/usr/bin/env python3
"""Writes the seed corpora under corpus/<target>: a few small, valid inputs
per target, built here from the framing and file layouts, so that fuzzing
starts from inputs that reach deep into each reader. Files kept in the corpus
because a run found them are named find-* and are not touched by this script.

Usage: tests/fuzz/make_seeds.py   (rewrites only the seed-* files)
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOH, ETX, EOT, ENQ, NAK, SYN = 1, 3, 4, 5, 0x15, 0x16


def nib(v):
    return bytes(0x30 + ((v >> s) & 15) for s in (12, 8, 4, 0))


def answer(wide, seq, cmd, data, status):
    body = bytes([SOH]) + (nib(0x33 + len(data)) if wide else bytes([0x2B + len(data)]))
    body += bytes([seq]) + (nib(cmd) if wide else bytes([cmd & 0xFF]))
    body += data + bytes([EOT]) + bytes(status) + bytes([ENQ])
    return body + nib(sum(body[1:]) & 0xFFFF) + bytes([ETX])


def request(wide, seq, cmd, data):
    body = bytes([SOH]) + (nib(0x2A + len(data)) if wide else bytes([0x24 + len(data)]))
    body += bytes([seq]) + (nib(cmd) if wide else bytes([cmd & 0xFF]))
    body += data + bytes([ENQ])
    return body + nib(sum(body[1:]) & 0xFFFF) + bytes([ETX])


def head(flags, seq, cmd):
    return bytes([flags, seq, cmd >> 8, cmd & 0xFF])


ST2 = [0x80, 0x80, 0x88, 0x80, 0x86, 0x9A, 0x80, 0x80]
ST1 = ST2[:6]
ITEM = "0\t17\t\u0410\t1\t0\t12.50\t100.00\t3.000\t10.000\t0\t860123\t\t\t\tHleb\t".encode("cp1251")


def bmp(width, height, bpp, pixels_row):
    """A bottom-up BMP; pixels_row(y) gives the row's bytes before padding."""
    row = (width * bpp + 31) // 32 * 4
    palette = b"\x00\x00\x00\x00\xff\xff\xff\x00" if bpp == 1 else b""
    data = b"".join(pixels_row(y).ljust(row, b"\0") for y in range(height - 1, -1, -1))
    off = 14 + 40 + len(palette)
    return (b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(data), 0, 0, 2 if bpp == 1 else 0, 0) +
            palette + data)


def png(width, height):
    raw = b"".join(b"\0" + bytes((x * 40 + y * 90) & 255 for x in range(width)) for y in range(height))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


NEW_HEADER = '"PLU";"Name";"VAT";"Stock group";"PriceType";"Price";"Single Sale";"Turnover";"Sold Qty";"Stock Qty";"Barcode1";"Barcode2";"Barcode3";"Barcode4";'
NEW_ROWS = ['"1";"\u0160abac kafa";"\u0402";"2";"1";"12,5";"0";"1000.125";"3.5";"10";"860123";"";"";"4";',
            '2;\u010cokolada \u0110ak;;;;;;;;;;;;',
            '3;\u041c\u043b\u0435\u043a\u043e;\u0415;99;0;1.015;1;;0,0005;2;1;2;3;4']
OLD_TEXT = 'PLU;Name;Price;PriceType;Barcode1;Barcode2;Free;VAT\r\n12;"Hleb";1 234,50;0;123;;x;1\r\n13;\u0421\u0438\u0440;99,9;1;;;;5\r\n'

SEEDS = {
    "packet_decoder": {
        "type2-answer": head(0, 0x21, 90) + answer(True, 0x21, 90, b"VR-71QN,1.0", ST2),
        "type2-syn-then-item": head(0, 0x30, 0x6B) + bytes([SYN] * 3) + answer(True, 0x30, 0x6B, ITEM, ST2),
        "type2-empty-data": head(0, 0xFF, 0xFFFF) + answer(True, 0xFF, 0xFFFF, b"", ST2),
        "type2-bad-checksum": head(0, 0x21, 90) + answer(True, 0x21, 90, b"12", ST2)[:-2] + b"0\x03",
        "type2-garbage-nak": head(0, 0x21, 90) + b"\xff\x00abc" + bytes([NAK]),
        "type2-cut": head(0, 0x22, 44) + answer(True, 0x22, 44, b"abcdef", ST2)[:12],
        "type1-answer": head(1, 0x7F, 0x4A) + answer(False, 0x7F, 0x4A, b"P,1,2", ST1),
        "type1-bad-seq": head(1, 0x20, 0x4A) + answer(False, 0x21, 0x4A, b"x", ST1),
        "type2-built": head(2, 0x25, 0x6B) + bytes(ST2) + ITEM,
        "type1-built": head(3, 0x25, 0x4A) + bytes(ST1) + b"0,1",
    },
    "sim_request": {
        "type2-identify": b"\x00" + request(True, 0x20, 90, b"#"),
        "type2-read-item": b"\x00" + request(True, 0x21, 0x6B, b"R\t1\t"),
        "type2-two-and-noise": b"\x00\x16\xff" + request(True, 0x22, 0x6B, b"R\t5\t") + b"\x01\x30\x30" +
                               request(True, 0x23, 255, b"Date\t\t"),
        "type1-request": b"\x01" + request(False, 0x20, 0x4A, b""),
        "type2-built": b"\x02\x20\x00\x6BP\t3\t\xc0\t1\t0\t1.00\t\t0.000\t0\t\t\t\t\tX\t",
        "type1-built": b"\x03\x7f\x00\x4A0",
    },
    "answer_fields": {
        "item": bytes([3, 0x00, 0x08, 0x10, 0, 0, 0, 0]) + ITEM,
        "comma": bytes([2, 0x18, 0x18, 0x0A, 0x80, 0x83, 0xFF, 0x05]) + b"P,12,abc",
        "positions": bytes([5, 0x02, 0x06, 0x22, 0x86, 0x42, 0x7F, 0x81]) + b"0123456789ABCDEF\t\t,x",
        "named": bytes([4, 0x21, 0x25, 0x39, 0x41, 0, 3, 9]) + b"a\r\nb\tc\nd;;e",
    },
    "csv_import": {
        "new-layout": b"\x00" + "\r\n".join([NEW_HEADER] + NEW_ROWS).encode("utf-8"),
        "new-export": b"\x00\xef\xbb\xbf" + ("\r\n".join([NEW_HEADER] + NEW_ROWS[:1]) + "\r\n").encode("utf-8"),
        "old-1251": b"\x01" + OLD_TEXT.encode("cp1251"),
        "old-utf8-bom": b"\x01\xef\xbb\xbf" + OLD_TEXT.encode("utf-8"),
        "old-utf16": b"\x01\xff\xfe" + OLD_TEXT.encode("utf-16-le"),
    },
    "logo_picture": {
        "mono-16x4.bmp": bmp(16, 4, 1, lambda y: bytes([0xF0 >> y, 0x0F << y & 0xFF])),
        "rgb-5x3.bmp": bmp(5, 3, 24, lambda y: bytes((x * 50 + y * 80 + c * 30) & 255 for x in range(5) for c in range(3))),
        "gray-7x5.png": png(7, 5),
        "too-wide.bmp": bmp(400, 1, 1, lambda y: b"\xaa" * 50),
    },
    "ini_reader": {
        "settings": b"[Settings]\r\nProtocol=2\r\nPort = /dev/ttyUSB0\r\n; comment\r\n\r\n[Folders]\r\nLog=\"/tmp/x\"\r\nHex=$1F\r\n",
        "latin1-and-value": b"\xef\xbb\xbf[A]\nk=\xe9t\xe9\n[a]\nK=2\nno equals\n=x\n\x00  \"quoted value\"  ",
        "value-lines": b"[Fuzz]\r\nValue=old\r\n\x00two\r\nlines",
    },
    "bracket_text": {
        "controls": "Line one[LF]line two[TAB]tab[NEW LINE]end".encode("utf-8"),
        "escapes": b"[1B!08]big[1B$1020]pos[1BM]\\t\\N[\\0A]",
        "unclosed": b"abc[LF",
        "names": b"new line",
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, "seed-" + name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
