#!/usr/bin/env python3
"""Writes seed inputs: for the fuzzers that read their input with
FuzzedDataProvider, the text first, then the choices, which the provider
takes from the end of the input one byte at a time (ranges below 256); for
the readers of property lists and string tables, the hostile lists they
must refuse or read exactly."""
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


def binary_list(objects, ref_size=None):
    """A binary property list of encoded objects (object 0 on top); references
    inside them are ref_size bytes wide."""
    out = bytearray(b"bplist00")
    offsets = []
    for obj in objects:
        offsets.append(len(out))
        out += obj
    table = len(out)
    for offset in offsets:
        out += struct.pack(">I", offset)
    ref_size = ref_size or (1 if len(objects) < 256 else 2 if len(objects) < 65536 else 4)
    out += bytes(6) + bytes([4, ref_size]) + struct.pack(">QQQ", len(objects), 0, table)
    return bytes(out)


def marker(kind, count, width=0):
    """A type marker and its count: in the low half, else (or always, with
    `width` bytes: 1, 2, 4, 8 or 16) as an integer after it."""
    if width == 0:
        return bytes([kind | count]) if count < 15 else bytes([kind | 0xF, 0x13]) + struct.pack(">Q", count)
    number = count.to_bytes(8, "big").rjust(width, b"\0") if width > 8 else count.to_bytes(width, "big")
    return bytes([kind | 0xF, 0x10 | (width.bit_length() - 1)]) + number


def ref(index, size):
    return index.to_bytes(size, "big")


def nested_binary(levels):
    """{ k = [[[...["v"]...]]] } with `levels` arrays."""
    size = 1 if levels + 3 < 256 else 2 if levels + 3 < 65536 else 4
    objects = [marker(0xD0, 1) + ref(1, size) + ref(2, size), marker(0x50, 1) + b"k"]
    objects += [marker(0xA0, 1) + ref(i + 3, size) for i in range(levels)]
    objects.append(marker(0x50, 1) + b"v")
    return binary_list(objects, size)


def doubling_binary(levels, width=0):
    """{ k = a0 } where each array lists the next twice: 2^(levels+1) objects expanded."""
    objects = [marker(0xD0, 1) + bytes([1, 2]), marker(0x50, 1) + b"k"]
    objects += [marker(0xA0, 2, width) + bytes([i + 3, i + 3]) for i in range(levels)]
    objects.append(marker(0x50, 1) + b"v")
    return binary_list(objects, 1)


def xml_list(body, prolog=b'<?xml version="1.0" encoding="UTF-8"?>\n'):
    return prolog + b'<plist version="1.0"><dict>' + body + b"</dict></plist>\n"


def hostile_lists():
    """The inputs that once broke the readers: deep nesting, shared references,
    dates far from 2001, byte-order marks, out-of-range integers, lone surrogates."""
    ident = b"<key>CFBundleIdentifier</key><string>org.kqz.seed</string>"
    return {
        "deep_xml_300": xml_list(b"<key>k</key>" + b"<array>" * 300 + b"</array>" * 300),
        "deep_binary_300": nested_binary(300),
        "deep_openstep_300": b"{ k = " + b"(" * 300 + b"v" + b")" * 300 + b"; }",
        "doubling_binary_40": doubling_binary(40),
        "doubling_binary_19": doubling_binary(19),
        "date_1900_xml": xml_list(ident + b"<key>d</key><date>1900-01-01T00:00:00Z</date>"),
        "date_far_binary": binary_list([marker(0xD0, 1) + bytes([1, 2]), marker(0x50, 1) + b"d",
                                        b"\x33" + struct.pack(">d", 1e15)]),
        "utf8_bom_xml": b"\xef\xbb\xbf" + xml_list(ident),
        "utf16le_xml": b"\xff\xfe" + xml_list(ident).decode().encode("utf-16-le"),
        "utf32be_xml": b"\x00\x00\xfe\xff" + xml_list(ident).decode().encode("utf-32-be"),
        "integer_too_large_xml": xml_list(ident + b"<key>n</key><integer>999999999999999999999999999</integer>"),
        "integer_edges_xml": xml_list(b"<key>a</key><integer>18446744073709551615</integer>"
                                      b"<key>b</key><integer>-9223372036854775808</integer>"
                                      b"<key>c</key><integer>0x1F</integer>"),
        "lone_surrogate_binary": binary_list([marker(0xD0, 1) + bytes([1, 2]), marker(0x50, 1) + b"s",
                                              marker(0x60, 2) + b"\xd8\x00\x00a"]),
        "openstep_info": b"{ CFBundleIdentifier = org.kqz.seed; List = (a, 'b', <00ff>); }",
        "openstep_pairs": b'CFBundleIdentifier = "org.kqz.seed";\nCFBundleName = Seed;\n',
        # Counts written in 16-byte integers (the last 8 hold them): a genuine
        # count of 3, a doubling chain, a key with a NUL inside.
        "count16_binary": binary_list([marker(0xD0, 1, 16) + bytes([1, 2]), marker(0x50, 1) + b"k",
                                       marker(0xA0, 3, 16) + bytes([3, 3, 3]), marker(0x50, 1) + b"v"]),
        "doubling_count16_binary": doubling_binary(40, 16),
        "nul_key_count16_binary": binary_list([marker(0xD0, 1) + bytes([1, 2]), marker(0x50, 3, 16) + b"a\0b",
                                               marker(0x50, 1) + b"v"]),
        "bplist01_binary": b"bplist01" + binary_list([marker(0xD0, 1) + bytes([1, 2]), marker(0x50, 1) + b"k",
                                                      marker(0x50, 1) + b"v"])[8:],
        # Quotes and brackets in tags, markup inside values.
        "apostrophe_tag_xml": xml_list(b"<key>k</key><array a='>" + b"<array>" * 299 + b"<string>'</string>"
                                       + b"</array>" * 300),
        "doctype_bracket_xml": xml_list(b"<key>k</key>" + b"<array>" * 300 + b"<string>]</string>"
                                        + b"</array>" * 300,
                                        prolog=b'<?xml version="1.0"?><!DOCTYPE plist "[">'),
        "markup_in_values_xml": xml_list(b"<key>a</key><integer>0<!---->10</integer><key>b</key>"
                                         b"<integer>1<![CDATA[2]]></integer><key>c</key><string>x<![CDATA[<&>]]></string>"
                                         b"<key>d</key><date>2001-01-01T00:00:00Z<!-- c -->junk</date>"),
        "entities_xml": xml_list(b"<key>e</key><string>" + b"&amp;&#x1F600;&lt;" * 200 + b"</string>"),
    }


def string_tables():
    """Text tables for the rules the reader follows, beside the hostile lists."""
    return {
        "escapes_text": b'"o" = "\\351\\a\\b\\f\\v\\U00e9\\u00e9";\n',
        "octal_no_character_text": b'"o" = "\\376\\377";\n',
        "comment_in_data_text": b'"a" = <0a /* c */ 1b>; "b" = "2";\n',
        "single_quoted_text": b"'k' = 'v'; k2 = \"v2\";\n",
        "non_string_values_text": b'"a" = ("x", y); "d" = { k = v; }; "b" = <0fab>; "c" = "3";\n',
        "stray_after_pair_text": b'"a" = "1"; # x\n"b" = "2";\n',
        "braced_text": b'{ "k" = "v"; }',
        "utf32_bom_text": b"\x00\x00\xfe\xff" + '"k" = "v";'.encode("utf-32-be"),
        "utf16_no_bom_text": 'k = "v";'.encode("utf-16-le"),
    }


def plist_structure():
    """Programs for the structure-aware fuzzer (its choices, taken from the end:
    the form, the XML prolog, the root's attribute, then the program):
    a chain of 32768 arrays with 16-byte counts, a doubling chain of 70 with
    16-byte counts, and an XML chain after <!DOCTYPE plist "["> whose leaf is "]"."""
    def program(choices):
        return seed(b"", choices)

    # binary (prolog and attribute unused), 1 step, chain (12), 2^15 levels, no jitter, once, 16-byte counts
    # (pick 164), a leaf "'" of its own, header 0, refs and offsets of 4 bytes, the
    # last object on top
    chain = [1, 0, 0, 0, 12, 15, 0, 0, 164, 1, 0, 0, 3, 3, 0]
    doubling = [1, 0, 0, 0, 12, 6, 6, 1, 164, 1, 0, 0, 0, 0, 0]
    # XML after the "[" DOCTYPE, no attribute, 2 steps: the text "]", then a chain of 2^15 on it
    xml = [0, 1, 0, 1, 15, 3, 0, 12, 15, 0, 0, 0, 0]
    return {"chain_count16": program(chain), "doubling_count16": program(doubling),
            "doctype_bracket_chain": program(xml)}


def main():
    lists = hostile_lists()
    tables = dict(lists, **string_tables())
    for name, seeds in (("build_unicode_string", build_unicode_string()),
                        ("string_to_cfstring", string_to_cfstring()),
                        ("info_plist", lists), ("plugin_info_value", lists),
                        ("strings_table", tables), ("plist_structure", plist_structure())):
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        for seed_name, data in seeds.items():
            with open(os.path.join(folder, seed_name), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
