"""The fewest bytes that turn one terminal screen into another, with python3-pyte as the model.

A screen is what pyte makes of a program's bytes. The ideal update writes every changed cell
and nothing the screen does not need, through the terminal's own terminfo strings: cursor moves
(cup, vpa, cr, hpa, cuf, cub, cub1, and unchanged cells written again), attribute changes (each
attribute added alone, or sgr0 and then the attributes, or sgr, whichever is shortest) and
erases (el for the rest of a row, ech for a run of blanks). It is found by dynamic programming
over the cells, exact under these assumptions:

- the rows are written top to bottom and each row left to right (the cursor goes back only for
  its last placement), every cell in the attributes it shows;
- an erase is made in plain attributes (a terminal with bce would erase in the colour, and
  pyte keeps the attributes in erased cells);
- the normal character set is known once a reset has chosen it: only the first attribute
  change of a first frame pays for rmacs;
- mode switches (alternate screen, mouse, bracketed paste, keypad) cost what the program sent
  for them, and a first frame starts with clear;
- after the last column the cursor stands at the margin, which only an absolute move leaves.

Each ideal is checked: the bytes it finds, fed to pyte after the same screen before, must give
the same cells and cursor as the program's own bytes.
"""
import bisect
import curses
import re

import pyte

PLAIN = 0
BOLD, REVERSE, UNDERLINE, DIM = 1, 2, 4, 8
# The attribute capabilities, in the order sgr takes its parameters for them.
ATTRIBUTES = [(BOLD, "bold"), (REVERSE, "rev"), (UNDERLINE, "smul"), (DIM, "dim")]
UNKNOWN = None  # the attributes before a program has set any

MODES = re.compile(rb"\x1b\[\?([0-9;]*)[hl]|\x1b[=>]")
CURSOR_MODES = {b"12", b"25"}  # visibility and blinking: counted from the screens


class Screen(pyte.Screen):
    """pyte's screen with dim, which it lacks, kept in the italics slot that skvset never uses."""

    def select_graphic_rendition(self, *attrs):
        mapped = []
        for attr in attrs:
            mapped += {2: [3], 22: [22, 23]}.get(attr, [attr])
        super().select_graphic_rendition(*mapped)


def model(width, height, data=b""):
    screen = Screen(width, height)
    stream = pyte.ByteStream(screen)
    stream.feed(data)
    return screen, stream


def text(screen):
    """The screen's rows, trailing blanks and trailing blank rows dropped."""
    rows = [row.rstrip() for row in screen.display]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def attributes(char):
    if char.fg != "default" or char.bg != "default":
        raise ValueError("a coloured cell: the model knows no colours")
    return ((BOLD if char.bold else 0) | (REVERSE if char.reverse else 0)
            | (UNDERLINE if char.underscore else 0) | (DIM if char.italics else 0))


def cells(screen):
    """Per row a list of (text, attributes); the right half of a wide character is ""."""
    return [[(screen.buffer[y][x].data, attributes(screen.buffer[y][x]))
             for x in range(screen.columns)] for y in range(screen.lines)]


class Terminal:
    """The terminfo strings of TERM, padding dropped, as the tool sends them."""

    def __init__(self, term):
        curses.setupterm(term, -1)
        self.names = {}
        for name in ("cup", "vpa", "hpa", "cuf", "cub", "cub1", "cr", "el", "ech", "clear",
                     "sgr0", "sgr", "rmacs", "civis", "cnorm", "smcup") + tuple(n for _, n in ATTRIBUTES):
            value = curses.tigetstr(name)
            self.names[name] = re.sub(rb"\$<[0-9.*/]*>", b"", value) if value else None
        self.cache = {}

    def __getitem__(self, name):
        return self.names[name]

    def format(self, name, *args):
        key = (name,) + args
        if key not in self.cache:
            self.cache[key] = (re.sub(rb"\$<[0-9.*/]*>", b"", curses.tparm(self.names[name], *args))
                               if self.names[name] else None)
        return self.cache[key]

    def attribute_change(self, old, new):
        """The shortest bytes from attributes `old` to `new`."""
        if old == new:
            return b""
        rmacs = self["rmacs"] or b""

        def known(s):  # the normal character set chosen already
            return s[len(rmacs):] if old is not UNKNOWN and rmacs and s.startswith(rmacs) else s

        def adding(attrs):
            parts = [self[name] for bit, name in ATTRIBUTES if attrs & bit]
            return None if None in parts else b"".join(parts)

        ways = []
        if old is not UNKNOWN and new & old == old and adding(new & ~old) is not None:
            ways.append(adding(new & ~old))
        if self["sgr0"] and adding(new) is not None:
            ways.append(known(self["sgr0"]) + adding(new))
        if self["sgr"]:
            ways.append(known(self.format("sgr", 0, int(bool(new & UNDERLINE)),
                                          int(bool(new & REVERSE)), 0, int(bool(new & DIM)),
                                          int(bool(new & BOLD)), 0, 0, 0)))
        return min(ways, key=len)

    def move(self, old, new, row=None, attr=None):
        """The shortest move of the cursor from `old` to `new` (x, y); x == width is the margin.
        `row` (the cells of the row as they will be) lets unchanged cells be written again."""
        (ox, oy), (nx, ny) = old, new
        if old == new:
            return b""
        ways = [self.format("cup", ny, nx)]
        margin = row is not None and ox >= len(row)
        if oy == ny:
            if nx == 0 and self["cr"]:
                ways.append(self["cr"])
            if self["hpa"]:
                ways.append(self.format("hpa", nx))
            if not margin and nx > ox and self["cuf"]:
                ways.append(self.format("cuf", nx - ox))
            if not margin and nx < ox and self["cub"]:
                ways.append(self.format("cub", ox - nx))
            if not margin and nx < ox and self["cub1"]:
                ways.append(self["cub1"] * (ox - nx))
            if not margin and nx > ox and row is not None:
                again = rewritten(row, ox, nx, attr)
                if again is not None:
                    ways.append(again)
        elif self["vpa"]:
            if ox == nx and not margin:
                ways.append(self.format("vpa", ny))
            if nx == 0 and self["cr"]:
                ways.append(self["cr"] + self.format("vpa", ny))
        return min((w for w in ways if w is not None), key=len)


def rewritten(row, start, end, attr):
    """The cells start..end-1 written again, or None where one is not in `attr` or is wide."""
    out = b""
    for x in range(start, end):
        data, a = row[x]
        if a != attr or not data or (x + 1 < len(row) and row[x + 1][0] == ""):
            return None
        out += data.encode()
    return out


def units(row):
    """(x, width) of each character of a row, a wide one taking two columns."""
    found, x = [], 0
    while x < len(row):
        width = 2 if x + 1 < len(row) and row[x + 1][0] == "" else 1
        found.append((x, width))
        x += width
    return found


class Node:
    __slots__ = ("cost", "data", "parent")

    def __init__(self, cost, data, parent):
        self.cost, self.data, self.parent = cost, data, parent


def extend(states, key, parent, data):
    cost = parent.cost + len(data)
    if key not in states or cost < states[key].cost:
        states[key] = Node(cost, data, parent)


def blank(cell):
    return cell == (" ", PLAIN)


def paint_row(term, y, old, new, entries):
    """The ways through row `y` that leave every changed cell as in `new`. `entries` maps
    (x, y, attrs) of the cursor before the row to its Node; returns the same for after it."""
    width = len(new)
    pieces = units(new)
    changed = [any(old[c] != new[c] for c in range(x, x + w)) for x, w in pieces]
    if not any(changed):
        return entries
    count = len(pieces)
    # The first changed piece from each piece on, and how many pieces from there are blank.
    following, blank_to = [None] * (count + 1), [0] * (count + 1)
    for i in range(count - 1, -1, -1):
        following[i] = i if changed[i] else following[i + 1]
        blank_to[i] = blank_to[i + 1] + 1 if blank(new[pieces[i][0]]) else 0
    # Where an erase may end: after a run of changed pieces, or where the blanks end.
    ends = [j for j in range(1, count + 1)
            if j == count or (changed[j - 1] and not changed[j]) or blank_to[j] == 0]
    first = pieces[following[0]][0]
    states = [dict() for _ in range(width + 1)]  # per column: attributes -> Node
    for (ex, ey, attr), node in entries.items():
        extend(states[first], attr, node,
               term.move((ex, ey), (first, y), new if ey == y else None, attr))
    ended = {}
    for i, (x, w) in enumerate(pieces):
        for attr, node in states[x].items():
            if following[i] is None:
                extend(ended, (x, y, attr), node, b"")
                continue
            extend(states[x + w], new[x][1], node,
                   term.attribute_change(attr, new[x][1]) + new[x][0].encode())
            if following[i] > i:
                nx = pieces[following[i]][0]
                extend(states[nx], attr, node, term.move((x, y), (nx, y)))
            if blank_to[i] == 0:
                continue
            plain = term.attribute_change(attr, PLAIN)
            if i + blank_to[i] == count and term["el"]:
                extend(ended, (x, y, PLAIN), node, plain + term["el"])
            if not term["ech"]:
                continue
            # ech from here over the blanks to each place an erase may end, the cursor staying.
            for j in ends[bisect.bisect_right(ends, i):]:
                if j > i + blank_to[i]:
                    break
                end = pieces[j][0] if j < count else width
                erase = plain + term.format("ech", end - x)
                if j == count or following[j] is None:
                    extend(ended, (x, y, PLAIN), node, erase)
                else:
                    nx = pieces[following[j]][0]
                    extend(states[nx], PLAIN, node, erase + term.move((x, y), (nx, y)))
    for attr, node in states[width].items():
        extend(ended, (width, y, attr), node, b"")
    return ended


def paint(term, old, new, start, attr):
    """The ideal bytes from the cells `old` to `new` (cursor at `start`, attributes `attr`),
    ending with the cursor at `new`'s cursor; `old` and `new` are (cells, (x, y), hidden)."""
    old_cells, new_cells = old[0], new[0]
    entries = {(start[0], start[1], attr): Node(0, b"", None)}
    for y in range(len(new_cells)):
        entries = paint_row(term, y, old_cells[y], new_cells[y], entries)
    target = new[1]
    best = None
    for (x, y, a), node in entries.items():
        row = new_cells[y] if y == target[1] else None
        tail = term.move((x, y), target, row, a)
        if best is None or node.cost + len(tail) < best[0]:
            best = (node.cost + len(tail), node, tail)
    _, node, tail = best
    parts = [tail]
    while node is not None:
        parts.append(node.data)
        node = node.parent
    data = b"".join(reversed(parts))
    if old[2] != new[2]:
        data += term["civis"] if new[2] else term["cnorm"]
    return data


def state(screen):
    return cells(screen), (screen.cursor.x, screen.cursor.y), screen.cursor.hidden


def modes(term, data):
    """What `data` spends on mode switches other than the cursor's own: smcup whole (which may
    save the window's title too), and each private mode or keypad switch."""
    spent = b""
    if term["smcup"] and term["smcup"] in data:
        spent, data = term["smcup"], data.replace(term["smcup"], b"", 1)
    return spent + b"".join(m.group(0) for m in MODES.finditer(data)
                            if m.group(1) is None
                            or not set(m.group(1).split(b";")) <= CURSOR_MODES)


def ideal_updates(term, width, height, first, updates):
    """The program's first frame and its updates (bytes each) against their ideals: a list of
    (sent, ideal) byte counts, the first frame first. Raises ValueError when an ideal does not
    give the screen the program's bytes give."""
    screen, stream = model(width, height)
    blank_state = state(screen)
    history = b""
    results = []
    for number, data in enumerate([first] + updates):
        before = state(screen)
        end_attr = attributes(screen.cursor.attrs) if number else UNKNOWN
        stream.feed(data)
        after = state(screen)
        if number == 0:
            ideal = modes(term, data) + term["clear"] + paint(term, blank_state, after, (0, 0), UNKNOWN)
        else:
            ideal = modes(term, data) + paint(term, before, after, before[1], end_attr)
        check, _ = model(width, height, history + ideal)
        if state(check)[0] != after[0] or state(check)[1:] != after[1:]:
            raise ValueError(f"the ideal of update {number} does not give the program's screen")
        history += data
        results.append((len(data), len(ideal)))
    return results
