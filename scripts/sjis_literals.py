#!/usr/bin/env python3
"""Copies C++ sources with their narrow literals spelled in CP932 bytes.

    sjis_literals.py SRC DST [SRC DST ...]

The game compiles its narrow string and character literals to Shift-JIS
(GCC's -fexec-charset=CP932). clang knows no execution character set but
UTF-8, so the clang builds (the fuzz programs) compile copies made by this
script instead: every non-ASCII character inside a narrow string or character
literal (and every \\u/\\U universal character name there) becomes the \\x
escapes of its CP932 bytes, so the copy holds the same bytes as the game.

Left as they are: comments, wide and UTF literals (L, u8, u, U), and text
outside literals. A raw narrow string holding non-ASCII text becomes an
ordinary literal, one piece per line, so line numbers stay. An escape that
would run into a following hex digit ends the literal there and opens it
again ("\\x82\\xa0" "A"); in a character literal, which cannot be reopened,
the last byte is written in octal instead.

A DST whose text would not change is left alone (the build reads its time
to know what to compile again). Exits 1 naming file and line for a character
CP932 lacks (GCC refuses it too).
"""

import os
import sys

PREFIXES = {"L", "u8", "u", "U", "R", "LR", "u8R", "uR", "UR"}
HEX = set("0123456789abcdefABCDEF")
OCT = set("01234567")
IDENT = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")


class ConvertError(Exception):
    pass


def iconv_choices():
    """Where GCC's converter (glibc iconv) and Python's cp932 codec differ.

    A character that is both in the NEC-selected IBM rows (ED40..EEFC) and in
    the IBM rows (FA40..FC4B) is written by iconv in the IBM rows, by Python in
    the NEC ones; iconv also writes a few characters Python has no form for.
    The single bytes A0 and FD..FF, which Python reads as private-use
    characters, have no form in iconv."""
    table = {"\u00a5": b"\x5c", "\u203e": b"\x7e", "\u2014": b"\x81\x5c"}
    for hi in (0xFA, 0xFB, 0xFC):
        for lo in range(0x40, 0xFD):
            code = bytes([hi, lo])
            try:
                ch = code.decode("cp932")
            except UnicodeDecodeError:
                continue
            if ch.encode("cp932")[0] in (0xED, 0xEE):
                table.setdefault(ch, code)
    for b in (0xA0, 0xFD, 0xFE, 0xFF):
        table[bytes([b]).decode("cp932")] = None
    return table


ICONV = iconv_choices()


def cp932(ch, line):
    code = ICONV.get(ch, b"")
    if code == b"":
        try:
            code = ch.encode("cp932")
        except UnicodeEncodeError:
            code = None
    if code is None:
        raise ConvertError(f"{line}: U+{ord(ch):04X} has no CP932 form")
    return code


class Literal:
    """Writes one narrow literal's body, escaping what needs it."""

    def __init__(self, quote, line):
        self.quote = quote
        self.line = line
        self.parts = []
        self.after_hex = False  # the last thing written was a \x escape

    def text(self, s):
        if s and self.after_hex and s[0] in HEX:
            if self.quote == '"':
                self.parts.append('" "')
            else:
                # Re-spell the last byte in octal: three digits end it.
                last = self.parts.pop()
                self.parts.append("\\%03o" % int(last[2:], 16))
        self.parts.append(s)
        self.after_hex = False

    def byte_escapes(self, ch):
        for b in cp932(ch, self.line):
            self.text("\\x%02x" % b)
            self.after_hex = True

    def escape(self, esc):
        """An escape sequence of the source, kept as it is."""
        self.text(esc)
        self.after_hex = esc[1] == "x"

    def __str__(self):
        return "".join(self.parts)


def convert(src, name="<source>"):
    out = []
    i = 0
    n = len(src)
    line = 1
    # The kinds of string literal met since the last other token: a narrow
    # piece joined to a prefixed one takes the prefix's encoding, which the
    # copy cannot give it.
    joined = set()

    def string_kind(kind):
        joined.add(kind)
        if {"narrow", "prefixed"} <= joined:
            raise ConvertError(f"{where()}: a narrow literal with non-ASCII text is "
                               "joined to a prefixed one")

    def where():
        return f"{name}:{line}"

    def count_lines(s):
        nonlocal line
        line += s.count("\n")

    def narrow_body(start, quote):
        """Converts a non-raw literal body from start (after the quote);
        returns (converted body, index after the closing quote)."""
        lit = Literal(quote, where())
        j = start
        while True:
            if j >= n or src[j] == "\n":
                raise ConvertError(f"{where()}: literal not closed")
            c = src[j]
            if c == quote:
                return str(lit), j + 1
            if c == "\\":
                k = j + 1
                if k >= n:
                    raise ConvertError(f"{where()}: literal not closed")
                e = src[k]
                if e == "\n":
                    k += 1
                elif e == "x":
                    k += 1
                    while k < n and src[k] in HEX:
                        k += 1
                elif e in OCT:
                    k += 1
                    while k < n and k < j + 4 and src[k] in OCT:
                        k += 1
                elif e in "uU":
                    digits = 4 if e == "u" else 8
                    code = src[k + 1:k + 1 + digits]
                    if len(code) != digits or not set(code) <= HEX:
                        raise ConvertError(f"{where()}: bad universal character name")
                    lit.byte_escapes(chr(int(code, 16)))
                    j = k + 1 + digits
                    continue
                else:
                    k += 1
                lit.escape(src[j:k])
                if e == "\n":
                    count_lines("\n")
                j = k
                continue
            if ord(c) > 0x7F:
                lit.byte_escapes(c)
            else:
                lit.text(c)
            j += 1

    def raw_end(start):
        """start: index after R" ; returns (delimiter, body, index after)."""
        paren = src.find("(", start)
        if paren < 0:
            raise ConvertError(f"{where()}: raw string without '('")
        delim = src[start:paren]
        close = src.find(")" + delim + '"', paren + 1)
        if close < 0:
            raise ConvertError(f"{where()}: raw string not closed")
        return delim, src[paren + 1:close], close + len(delim) + 2

    def raw_as_ordinary(body):
        """A raw string's body as ordinary literal pieces, one per line."""
        pieces = []
        for k, row in enumerate(body.split("\n")):
            lit = Literal('"', where())
            for c in row:
                if c in '\\"':
                    lit.text("\\" + c)
                elif ord(c) > 0x7F:
                    lit.byte_escapes(c)
                else:
                    lit.text(c)
            if k < body.count("\n"):
                lit.text("\\n")
            pieces.append('"' + str(lit) + '"')
        return "\n".join(pieces)

    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = i
            while True:
                e = src.find("\n", j)
                if e < 0:
                    e = n
                    break
                if src[e - 1] == "\\":  # a spliced comment goes on
                    j = e + 1
                    continue
                break
            out.append(src[i:e])
            count_lines(src[i:e])
            i = e
        elif src.startswith("/*", i):
            e = src.find("*/", i + 2)
            e = n if e < 0 else e + 2
            out.append(src[i:e])
            count_lines(src[i:e])
            i = e
        elif c in IDENT and not c.isdigit():
            j = i
            while j < n and src[j] in IDENT:
                j += 1
            word = src[i:j]
            if word in PREFIXES and j < n and src[j] in "\"'":
                quote = src[j]
                if "R" in word and quote == '"':
                    delim, body, e = raw_end(j + 1)
                    if word == "R" and any(ord(ch) > 0x7F for ch in body):
                        string_kind("narrow")
                        out.append(raw_as_ordinary(body))
                    else:
                        string_kind("prefixed" if word != "R" else "plain")
                        out.append(src[i:e])
                    count_lines(body)
                    i = e
                elif "R" in word:
                    out.append(word)
                    i = j
                else:
                    # Wide and UTF literals are kept as they are.
                    _, e = narrow_body(j + 1, quote)
                    if quote == '"':
                        string_kind("prefixed")
                    out.append(src[i:e])
                    i = e
            else:
                joined.clear()
                out.append(word)
                i = j
        elif c.isdigit() or (c == "." and i + 1 < n and src[i + 1].isdigit()):
            # A number, digit separators (1'000) and exponents included.
            j = i + 1
            while j < n:
                d = src[j]
                if d in IDENT or d == ".":
                    j += 1
                elif d == "'" and j + 1 < n and src[j + 1] in IDENT:
                    j += 2
                elif d in "+-" and src[j - 1] in "eEpP":
                    j += 1
                else:
                    break
            joined.clear()
            out.append(src[i:j])
            i = j
        elif c in "\"'":
            body, e = narrow_body(i + 1, c)
            if c == '"':
                string_kind("narrow" if body != src[i + 1:e - 1] else "plain")
            else:
                joined.clear()
            out.append(c + body + c)
            i = e
        else:
            if c == "\n":
                line += 1
            if not c.isspace():
                joined.clear()
            out.append(c)
            i += 1
    return "".join(out)


def main(argv):
    if len(argv) < 2 or len(argv) % 2:
        sys.stderr.write("usage: sjis_literals.py SRC DST [SRC DST ...]\n")
        return 2
    status = 0
    for src, dst in zip(argv[0::2], argv[1::2]):
        try:
            with open(src, encoding="utf-8", newline="") as f:
                text = convert(f.read(), src)
        except (ConvertError, UnicodeDecodeError) as e:
            sys.stderr.write(f"sjis_literals: {e}\n")
            status = 1
            continue
        try:
            with open(dst, encoding="utf-8", newline="") as f:
                if f.read() == text:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
        with open(dst, "w", encoding="utf-8", newline="") as f:
            f.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
