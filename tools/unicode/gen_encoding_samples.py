#!/usr/bin/env python3
"""Generates tests/runtime/text/EncodingSamples.inc: text in every encoding that
the runtime converts, encoded by Python's own codecs, an implementation
independent of the C library's iconv.

For each encoding code with an iconv name it writes
  - a sample: characters of several scripts that the codec can encode, as UTF-8
    and in the encoding. Where the two libraries' tables differ for a character
    (the euro sign in KOI8-R, Cyrillic in Johab ...) it is left out of the
    sample and named in a comment: a disagreement of the references says
    nothing about the runtime;
  - invalid input: bytes that neither library can decode, with the UTF-8 text
    expected when each undecodable byte becomes "?" and decoding resumes at the
    next byte (the runtime's substitution). Bytes that one library's table
    defines and the other's does not are left out and named in a comment.

Usage: gen_encoding_samples.py [--output FILE]
"""

import argparse
import codecs
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")


def iconv_names():
    """Encoding code -> iconv name, read from the runtime's own table."""
    source = open(os.path.join(ROOT, "src", "runtime", "strings", "EncodingTable.cpp")).read()
    names = {}
    for code, name in re.findall(r'\{"\w+", (0x[0-9A-F]+), "([^"]+)", "[^"]*"\}', source):
        names.setdefault(int(code, 16), name)
    for code, name in re.findall(r'\{(0x[0-9A-F]+), "([^"]+)"\}', source):
        names.setdefault(int(code, 16), name)
    return names


def run_iconv(source, target, data):
    """The bytes converted by the C library's iconv program, or None when it refuses."""
    result = subprocess.run(["iconv", "-f", source, "-t", target], input=data,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.stdout if result.returncode == 0 else None


def iconv_encode(name, text):
    return run_iconv("UTF-8", name, text.encode("utf-8"))

# Encoding code -> Python codec. Codes whose C library table Python lacks
# (CP851) have no row: they are checked against iconv alone.
CODECS = [
    (0x08000100, "utf-8"), (0x0100, "utf-16-le"), (0x0000, "mac_roman"),
    (0x0007, "mac_cyrillic"), (0x001D, "mac_latin2"),
    (0x0201, "iso8859_1"), (0x0202, "iso8859_2"), (0x0203, "iso8859_3"),
    (0x0204, "iso8859_4"), (0x0205, "iso8859_5"), (0x0206, "iso8859_6"),
    (0x0207, "iso8859_7"), (0x0208, "iso8859_8"), (0x0209, "iso8859_9"),
    (0x020F, "iso8859_15"),
    (0x0400, "cp437"), (0x0405, "cp737"), (0x0406, "cp775"), (0x0410, "cp850"),
    (0x0412, "cp852"), (0x0413, "cp855"), (0x0414, "cp857"), (0x0415, "cp860"),
    (0x0416, "cp861"), (0x0417, "cp862"), (0x0418, "cp863"), (0x0419, "cp864"),
    (0x041A, "cp865"), (0x041B, "cp866"), (0x041C, "cp869"), (0x041D, "cp874"),
    (0x0420, "cp932"), (0x0421, "gbk"), (0x0422, "cp949"), (0x0423, "cp950"),
    (0x0500, "cp1252"), (0x0501, "cp1250"), (0x0502, "cp1251"), (0x0503, "cp1253"),
    (0x0504, "cp1254"), (0x0505, "cp1255"), (0x0506, "cp1256"), (0x0507, "cp1257"),
    (0x0508, "cp1258"), (0x0510, "johab"), (0x0600, "ascii"), (0x0A01, "cp932"),
    (0x0A02, "koi8_r"), (0x0631, "gbk"), (0x0820, "iso2022_jp"), (0x0920, "euc_jp"),
    (0x0C01, "cp037"), (0x0C000100, "utf-32"),
]

# Characters tried in every encoding; each sample keeps those its codec has.
POOL = (
    "Hello, World 0123456789 !?&%~"
    "\u00e9\u00e8\u00fc\u00df\u00c5\u00f8\u00a3\u00a7\u00b0\u00bd"
    "\u0107\u010d\u0142\u0151\u015f\u0131\u011f"
    "\u03b1\u03b2\u03a9\u03bb"
    "\u0434\u0416\u044f\u0451"
    "\u05d0\u05e9"
    "\u0627\u0644\u0645"
    "\u0e01\u0e02"
    "\u3042\u30a2\u65e5\u672c\u4e2d\u6587"
    "\ud55c\uae00"
    "\u2500\u2502\u2591\u20ac\u2122"
)

# Byte runs tried as invalid input of the multi-byte and Unicode encodings.
MULTIBYTE_INVALID = [b"A\xffB", b"AB\x82", b"\x80\x80x"]


def escape(data):
    return '"' + "".join("\\x%02X" % b for b in data) + '"'


def substitute(error):
    return ("?", error.start + 1)


codecs.register_error("one-byte-question-mark", substitute)


def sample(codec, iconv_name):
    """The pool's characters both libraries encode alike, and those they differ on."""
    kept, differing = [], []
    for ch in POOL:
        try:
            ours = ch.encode(codec)
            if ours.decode(codec) != ch:
                continue
        except (UnicodeError, LookupError):
            continue
        if codec in ("utf-16-le", "utf-32") or iconv_encode(iconv_name, ch) == ours:
            kept.append(ch)
        else:
            differing.append(ch)
    return "".join(kept), "".join(differing)


def invalid_inputs(codec):
    single_byte = all(len(chr(c).encode(codec, "ignore")) <= 1 for c in range(256)) and codec not in (
        "utf-8", "utf-16-le", "utf-32", "iso2022_jp")
    if single_byte:
        bad = []
        for b in range(256):
            try:
                bytes([b]).decode(codec)
            except UnicodeDecodeError:
                bad.append(b)
        if not bad:
            return []
        return [b"A" + bytes([b]) + b"B" for b in bad[:4]] + [b"xy" + bytes([bad[-1]])]
    if codec == "utf-16-le":
        return [b"A\x00B"]
    if codec == "utf-32":
        return []
    return MULTIBYTE_INVALID


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", default=os.path.join(
        ROOT, "tests", "runtime", "text", "EncodingSamples.inc"))
    args = parser.parse_args()
    samples, invalid = [], []
    names = iconv_names()
    for code, codec in CODECS:
        text, differing = sample(codec, names[code])
        if differing:
            samples.append("// %s: the libraries differ on U+%s" % (
                names[code], ", U+".join("%04X" % ord(ch) for ch in differing)))
        samples.append("{0x%04X, S(%s), S(%s)}," % (code, escape(text.encode("utf-8")), escape(text.encode(codec))))
        for data in invalid_inputs(codec):
            if run_iconv(names[code], "UTF-8", data) is not None:
                invalid.append("// %s decodes %s" % (names[code], escape(data)))
                continue
            try:
                data.decode(codec)
                invalid.append("// %s decodes %s" % (codec, escape(data)))
                continue
            except UnicodeDecodeError:
                pass
            expected = data.decode(codec, "one-byte-question-mark")
            invalid.append("{0x%04X, S(%s), S(%s)}," % (code, escape(data), escape(expected.encode("utf-8"))))
    with open(args.output, "w") as out:
        out.write("// Generated by tools/unicode/gen_encoding_samples.py: do not edit.\n")
        out.write("// Text encoded by Python's codecs; see the script for what each table holds.\n")
        out.write("const EncodedSample kEncodedSamples[] = {\n")
        out.write("\n".join(samples) + "\n};\n\n")
        out.write("const EncodedSample kInvalidSamples[] = {\n")
        out.write("\n".join(invalid) + "\n};\n")


if __name__ == "__main__":
    main()
