#!/usr/bin/env python3
"""console_model.py FILE [--bin OUT.bin] [--rows] [--events]: the whole drawing
of an ANSI text as the PC's DOS console draws it, modelled here on its own.

A model of the PC's console, written from what the PC's DOS console and its
ANSI driver do (docs/sequences.md) and sharing no code with the program: an
80 x 25 screen that scrolls, the rows that scroll off its top kept, and the
whole drawing taken from them by the program's rule (docs/formats.md, "The
whole drawing"):

- the rows kept as they scroll off, then the screen as the drawing ends;
- an erase of the screen (ESC [ J, or a text mode set) lets go of the rows
  kept so far, and a cursor home (ESC [ H or f to row 1, column 1) lets go of
  those kept before it once a glyph is drawn after it: an animation gives
  its last frame;
- less the rows at the bottom that are blank on black (every cell a
  character 00, 20 or FF whose attribute has no background bits, 4 to 7);
  at least one row.

The text is taken as a conversion takes an ANSI text in CP437: its SAUCE
record and comment block left out, else its last byte; the console stops at
the first 1A.

--bin writes the drawing as binary text of 80 columns (the cells, two bytes
each) with a SAUCE record of binary text: the file's own record (its title,
flags and font kept) or a new one; the blink bit asked for as a bright
background (ESC [ ? 33 h) sets its iCE flag. So the program's image, page and
printed text of that file are those of the model's cells. --rows prints the
drawing as rows of text (CP437 glyphs, blanks as '.'); --events prints each
clear and cursor home with the rows kept then.
"""
import struct
import sys

COLUMNS, ROWS = 80, 25
ESC, CR, LF, BS, BEL, TAB, EOF = 0x1B, 0x0D, 0x0A, 0x08, 0x07, 0x09, 0x1A
FINAL_BYTES = set(b"ABCDHfJKmhlnRqpsu")
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
SAUCE_BYTES = 128


def rendition(attribute, number):
    """What one SGR number does to an attribute on the PC."""
    if number == 0:
        return 0x07
    if number == 1:
        return attribute | 0x08
    if number == 4:  # underline: a blue foreground on the colour screen
        return (attribute & 0xF8) | 0x01
    if number == 5:
        return attribute | 0x80
    if number == 7:  # reverse: black on grey, bright and blink kept
        return (attribute & 0x88) | 0x70
    if number == 8:  # concealed: black on black
        return attribute & 0x88
    if 30 <= number <= 37:
        return (attribute & 0xF8) | ANSI_TO_PC[number - 30]
    if 40 <= number <= 47:
        return (attribute & 0x8F) | (ANSI_TO_PC[number - 40] << 4)
    return attribute


class Console:
    def __init__(self):
        # The conversion's cleared screen: blanks in bright white on black.
        self.screen = [[(0x20, 0x0F)] * COLUMNS for _ in range(ROWS)]
        self.kept = []
        self.row, self.column = 1, 1
        self.attribute = 0x07
        self.wrap = True
        self.saved = (1, 1)
        self.ice = False
        self.home_kept = None  # rows kept at a cursor home not yet drawn after
        self.events = []
        self.state = "text"
        self.parameters, self.value, self.given, self.quote = [], 0, False, 0

    # The screen and the rows kept.
    def scroll(self):
        self.kept.append(self.screen.pop(0))
        self.screen.append([(0x20, self.attribute)] * COLUMNS)

    def feed_line(self):
        if self.row >= ROWS:
            self.scroll()
        else:
            self.row += 1

    def draw(self, character):
        if self.home_kept is not None:
            del self.kept[:self.home_kept]
            self.home_kept = None
        self.screen[self.row - 1][self.column - 1] = (character, self.attribute)
        if self.column < COLUMNS:
            self.column += 1
        elif self.wrap:
            self.column = 1
            self.feed_line()

    def clear(self, attribute):
        self.events.append(("clear", len(self.kept)))
        self.screen = [[(0x20, attribute)] * COLUMNS for _ in range(ROWS)]
        self.kept = []
        self.home_kept = None
        self.row, self.column = 1, 1

    # The ANSI driver.
    def carry_out_byte(self, c):
        if c == CR:
            self.column = 1
        elif c == LF:
            self.feed_line()
        elif c == BS:
            self.column = max(1, self.column - 1)
        elif c == BEL:
            pass
        else:
            self.draw(c)

    def parameter(self, index, fallback, largest):
        value = self.parameters[index] if index < len(self.parameters) else 0
        return fallback if value == 0 else min(value, largest)

    def carry_out_sequence(self, final):
        steps = self.parameter(0, 1, 255)
        if final == ord("A"):
            self.row = max(1, self.row - steps)
        elif final == ord("B"):
            self.row = min(ROWS, self.row + steps)
        elif final == ord("C"):
            self.column = min(COLUMNS, self.column + steps)
        elif final == ord("D"):
            self.column = max(1, self.column - steps)
        elif final in (ord("H"), ord("f")):
            row, column = self.parameter(0, 1, 255), self.parameter(1, 1, COLUMNS)
            if row <= ROWS:
                self.row, self.column = row, column
                if (row, column) == (1, 1):
                    self.events.append(("home", len(self.kept)))
                    self.home_kept = len(self.kept)
        elif final == ord("J"):
            self.clear(self.attribute)
        elif final == ord("K"):
            line = self.screen[self.row - 1]
            for column in range(self.column - 1, COLUMNS):
                line[column] = (0x20, self.attribute)
        elif final == ord("m"):
            for number in self.parameters or [0]:
                self.attribute = rendition(self.attribute, number)
        elif final in (ord("h"), ord("l")):
            mode = self.parameter(0, 0, 255)
            if mode == 7:
                self.wrap = final == ord("h")
            elif mode == 33:
                self.ice = final == ord("h")
            elif mode <= 6 or 13 <= mode <= 19:
                self.clear(0x07)
        elif final == ord("s"):
            self.saved = (self.row, self.column)
        elif final == ord("u"):
            self.row, self.column = self.saved

    def take(self, c):
        """One byte after the DOS console write, into the escape parser."""
        if self.state == "text":
            if c == ESC:
                self.state = "escape"
            else:
                self.carry_out_byte(c)
        elif self.state == "escape":
            if c == ord("["):
                self.state = "sequence"
                self.parameters, self.value, self.given, self.quote = [], 0, False, 0
            elif c == ESC:
                pass  # the ESC before it is dropped; this one begins an escape
            else:
                self.state = "text"
                self.carry_out_byte(c)
        elif self.quote:
            if c == self.quote:
                self.quote = 0
        elif ord("0") <= c <= ord("9"):
            self.value = (self.value * 10 + c - ord("0")) % 256
            self.given = True
        elif c == ord(";"):
            self.parameters.append(self.value)
            self.value, self.given = 0, True
        elif c in (ord("?"), ord("=")):
            pass
        elif c in (ord('"'), ord("'")):
            self.quote, self.given = c, True
        else:
            if self.given:
                self.parameters.append(self.value)
            self.state = "text"
            if c in FINAL_BYTES:
                self.carry_out_sequence(c)
            else:
                self.carry_out_byte(c)  # an ESC too is a glyph here

    def write(self, text):
        """The DOS console write in text mode: LF as CR LF, TAB as blanks to
        the next tab stop, nothing from the first 1A on."""
        for c in text:
            if c == EOF:
                return
            if c == LF:
                self.take(CR)
                self.take(LF)
            elif c == TAB:
                for _ in range(8 - (self.column - 1) % 8):
                    self.take(0x20)
            else:
                self.take(c)

    def whole_drawing(self):
        rows = self.kept + self.screen
        while len(rows) > 1 and all(
                character in (0x00, 0x20, 0xFF) and attribute & 0xF0 == 0
                for character, attribute in rows[-1]):
            rows.pop()
        return rows


def split_sauce(data):
    """The art, and its SAUCE record with its comment block (empty if none)."""
    if len(data) < SAUCE_BYTES or data[-SAUCE_BYTES:-SAUCE_BYTES + 7] != b"SAUCE00":
        return data, b""
    record_at = len(data) - SAUCE_BYTES
    comments = data[record_at + 104]
    block = 5 + 64 * comments
    if comments and block <= record_at and data[record_at - block:record_at - block + 5] == b"COMNT":
        record_at -= block
    return data[:record_at], data[record_at:]


def binary_text_sauce(sauce, ice):
    """A SAUCE record of binary text 80 columns wide: the file's own, or a new one."""
    if sauce:
        record = bytearray(sauce[-SAUCE_BYTES:])
    else:
        record = bytearray(b"SAUCE00" + b" " * 87 + bytes(34))
        record[90:94] = bytes(4)  # no file size
    record[94] = 5  # data type: binary text
    record[95] = COLUMNS // 2  # file type: half the width
    record[104] = 0 if not sauce else record[104]
    if ice:
        record[105] |= 1
    return sauce[:-SAUCE_BYTES] + bytes(record)


def main(arguments):
    path = arguments[0]
    data = open(path, "rb").read()
    art, sauce = split_sauce(data)
    text = art if sauce else art[:-1]
    console = Console()
    console.write(text)
    rows = console.whole_drawing()
    if "--events" in arguments:
        for kind, kept in console.events:
            print("%s with %d rows kept" % (kind, kept))
    if "--rows" in arguments:
        for row in rows:
            print("".join("." if c in (0, 0x20, 0xFF) else bytes([c]).decode("cp437")
                          for c, _ in row))
    if "--bin" in arguments:
        out = arguments[arguments.index("--bin") + 1]
        ice = console.ice and not (sauce and sauce[-SAUCE_BYTES + 105] & 1)
        cells = b"".join(struct.pack("BB", c, a) for row in rows for c, a in row)
        open(out, "wb").write(cells + binary_text_sauce(sauce, ice))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
