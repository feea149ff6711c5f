#!/usr/bin/env python3
"""Writes the seed inputs of the fuzzers that read their input with
FuzzedDataProvider: the text first, then the choices, which the provider
takes from the end of the input one byte at a time (ranges below 256)."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Indices into the fuzzers' own tables (keep in step with the sources).
VERSION = {"0": 0, "2011.5": 1, "2012.0": 2, "2012.99": 3, "2013.0": 4, "2015.0": 5, "3000.0": 6, "nan": 7}
BUILD_ENCODING = {0: 0, 0x0100: 1, 0x0201: 2, 0x0500: 3, 0xFFFF: 4, 0x0600: 5, 0x08000100: 6,
                  0x0C000100: 7, 0x0202: 8}
TO_CF_ENCODING = {0: 0, 0x0100: 1, 0x0201: 2, 0x0500: 3, 0xFFFF: 4, 0x0600: 5, 0x08000100: 6,
                  0x0C000100: 7, 0x10000100: 8}


def seed(text, choices):
    """choices in the order the fuzzer consumes them."""
    return bytes(text) + bytes(reversed(choices))


def utf32(points):
    return b"".join(struct.pack("<I", p) for p in points)


def utf16(text):
    return text.encode("utf-16-le")


def build_unicode_string():
    # version, debugging, any-encoding flag(0), encoding index, fault choice(0: none), null data(1: no)
    def s(version, encoding, text, debug=1, fault=()):
        choices = [VERSION[version], debug, 0, BUILD_ENCODING[encoding]] + (list(fault) or [0]) + [1]
        return seed(text, choices)

    return {
        "macroman_ascii": s("2015.0", 0, b"abc"),
        "macroman_high": s("2011.5", 0, b"caf\x8e"),
        "utf8": s("2015.0", 0x08000100, "Grüße".encode()),
        "utf16_old_host": s("2011.5", 0x0100, utf16("Hello")),
        "utf16_new_host": s("2013.0", 0x0100, utf16("Hello")),
        "utf32_convert": s("2012.99", 0x0C000100, utf32([0x41, 0xD800, 0x1F600, 0x110000])),
        "utf32_heap": s("2012.0", 0x0C000100, utf32([0x1F600] * 200)),
        "utf32_stack_full": s("2012.0", 0x0C000100, utf32([0x1F600] * 199)),
        "utf32_odd": s("2011.5", 0x0C000100, b"\x41\x00\x00\x00\x42\x00"),
        "utf32_host": s("2015.0", 0x0C000100, utf32([0x48, 0x69])),
        "unknown_encoding": s("nan", 0x0202, b"xyz"),
        # fault: choice 208+ throws; working calls 0; exception index 1 (out_of_range); service 0
        "build_throws": s("2015.0", 0x0600, b"TYPE", fault=(220, 0, 1, 0)),
        # fault: choice 170 answers null; working calls 0; service 3 (REALConvertString)
        "convert_null": s("2012.0", 0x0100, utf16("x"), fault=(170, 0, 3)),
    }


def string_to_cfstring():
    # version, any-encoding flag(0), encoding index, host conversion (0: null), fault (0: none), nil (1: no)
    def s(version, encoding, text, host_converts=False):
        return seed(text, [VERSION[version], 0, TO_CF_ENCODING[encoding], 255 if host_converts else 0, 0, 1])

    return {
        "unknown_macroman": s("2015.0", 0xFFFF, b"\x8a"),
        "utf16_odd": s("2015.0", 0x0100, utf16("abc") + b"x"),
        "utf8": s("2011.5", 0x08000100, "/tmp/Grüße".encode()),
        "utf8_bom": s("2012.0", 0x08000100, b"\xef\xbb\xbfpath"),
        "utf8_broken": s("2012.0", 0x08000100, b"\xc3\x28"),
        "ascii_high": s("2013.0", 0x0600, b"\x80"),
        "utf32_bom": s("nan", 0x0C000100, b"\xff\xfe\x00\x00" + utf32([0x41])),
        "utf16be": s("2015.0", 0x10000100, "ab".encode("utf-16-be")),
        "host_converts": s("2015.0", 0x08000100, b"/Applications/Sample.app", host_converts=True),
        "empty": s("2015.0", 0x08000100, b""),
    }


def main():
    for name, seeds in (("build_unicode_string", build_unicode_string()),
                        ("string_to_cfstring", string_to_cfstring())):
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        for seed_name, data in seeds.items():
            with open(os.path.join(folder, seed_name), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
