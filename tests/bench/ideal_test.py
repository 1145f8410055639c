#!/usr/bin/python3
"""The ideal bytes of bench/ideal.py on small screens whose shortest update is known by hand."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
import ideal  # noqa: E402

TERM = "xterm-256color"
WIDTH, HEIGHT = 40, 5
SETUP = b"\x1b[H\x1b[2J\x1b[m"  # a cleared screen in plain attributes, the cursor at home
X40 = b"x" * 40

# (what, screen before, bytes that make the screen after, the ideal's length, how it is made)
CASES = [
    ("a word on a blank row", b"", b"\x1b[4;6Habc\x1b[H", 14,
     "cup to the word, the word, cr and vpa home"),
    ("the tail of a row blanked", b"abcdefgh\x1b[H", b"\x1b[1;4H\x1b[K\x1b[H", 7,
     "abc written again, el, cr"),
    ("a run of blanks inside a row", X40 + b"\x1b[H", b"\x1b[1;3H\x1b[30X\x1b[1;2H", 8,
     "xx written again, ech, cub1 back to the second column"),
    ("an attribute added alone", b"ab\x1b[H", b"\x1b[1;2H\x1b[7mb\x1b[1;3H", 6,
     "a written again, rev, b"),
    ("a wide character", b"", "漢\x1b[1;3H".encode(), 3, "the character's three bytes"),
]


class IdealBytes(unittest.TestCase):
    def test_cases(self):
        term = ideal.Terminal(TERM)
        for what, before, change, length, how in CASES:
            with self.subTest(what):
                screen, stream = ideal.model(WIDTH, HEIGHT, SETUP + before)
                old = ideal.state(screen)
                stream.feed(change)
                new = ideal.state(screen)
                found = ideal.paint(term, old, new, old[1], ideal.PLAIN)
                self.assertEqual(len(found), length, f"{how}: {found!r}")
                check, _ = ideal.model(WIDTH, HEIGHT, SETUP + before + found)
                self.assertEqual(ideal.state(check), new, f"{found!r} gives another screen")

    def test_a_first_frame_pays_for_its_modes_the_clear_and_a_reset(self):
        term = ideal.Terminal(TERM)
        frame = term["smcup"] + b"\x1b[?2004h" + term["clear"] + b"hello"
        [(sent, best)] = ideal.ideal_updates(term, WIDTH, HEIGHT, frame, [])
        self.assertEqual(sent, len(frame))
        # The program left the attributes as they were; the ideal may not assume them.
        self.assertEqual(best, len(frame) + len(term["sgr0"]))


if __name__ == "__main__":
    unittest.main()
