#!/usr/bin/env python3
"""terminal_bytes.py [BUILD_DIR]: the bytes one action sends to the terminal.

Each program runs on an 80 x 25 pseudo-terminal (TERM=xterm-256color,
LANG=C.UTF-8); a key is typed, and everything the program writes until it has
been quiet for a while is counted. The same actions are recorded for keymix
against nano and for the cellbrg shell against mc, where those are installed
(they are only measured, never needed), and the table is printed:

  action                     ours   peer   ratio

The first screen is everything a program sends from its start until it is
quiet. keymix and nano edit a page of text: a character typed at the end of the text
and in the middle of the page, a deleted character and a cursor move in the
middle. The shell and mc list a directory of 500 files of varied names: PgDn,
PgUp, a bar move within the page and one that scrolls.
"""
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios

QUIET = float(os.environ.get("TERMINAL_BYTES_QUIET", "0.35"))  # seconds without output: the action is done

# As a terminal sends them in keypad-transmit mode (which all three programs set).
UP, DOWN, RIGHT, LEFT = "\033OA", "\033OB", "\033OC", "\033OD"
HOME, END, PGUP, PGDN, DEL = "\033OH", "\033OF", "\033[5~", "\033[6~", "\033[3~"
F7, ALT_F7, F10 = "\033[18~", "\033[18;3~", "\033[21~"


class Pty:
    def __init__(self, argv, cwd, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            full = dict(os.environ)
            full.update({"TERM": "xterm-256color", "LANG": "C.UTF-8"})
            full.pop("LC_ALL", None)
            full.update(env)
            try:
                os.execvpe(argv[0], argv, full)
            finally:
                os._exit(127)
        self.first = len(self.settle(2.0))  # the first screen

    def settle(self, quiet=QUIET, limit=10.0):
        """Reads until nothing came for `quiet` seconds; returns the bytes read."""
        got = bytearray()
        end = time.monotonic() + limit
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        return bytes(got)

    def key(self, keys):
        """Types `keys` and gives the number of bytes the program sent back."""
        os.write(self.fd, keys.encode())
        return len(self.settle())

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


# --- the text both editors show ---------------------------------------------

WORDS = ("budget total sum average income payroll quarter report north south "
         "east west sales cost margin value rate index print range").split()


def text_lines(rows, width):
    lines, n = [], 0
    for _ in range(rows):
        line = ""
        while len(line) + len(WORDS[n % len(WORDS)]) + 1 < width:
            line += WORDS[n % len(WORDS)] + " "
            n += 1
        lines.append(line.rstrip())
    return lines


# Scan codes of the keys the macro is made of (the high byte of a keystroke word).
SCAN = {c: s for s, row in ((0x10, "qwertyuiop"), (0x1E, "asdfghjkl"), (0x2C, "zxcvbnm")) for c, s in
        ((ch, s + i) for i, ch in enumerate(row))}
SCAN[" "] = 0x39


def macro_file(path, text):
    words = [(SCAN[c] << 8) | ord(c) for c in text]
    body = struct.pack("<B", 1) + b"X" + b"".join(struct.pack("<H", w) for w in words) + b"\0\0"
    record = struct.pack("<HH", 0x3200, 2 + 1 + 1 + 2 * len(words)) + body
    with open(path, "wb") as f:
        f.write(b"mm" + record + b"\0\0")


def keymix_actions(p, middle_down):
    """keymix: F7 enters Type mode, where a typed key is inserted; Alt F7 leaves it."""
    out = {"first screen": p.first}
    for _ in range(20):  # to the end of the macro
        p.key(DOWN)
    p.key(F7)
    out["char typed at the end"] = p.key("x")
    p.key(ALT_F7)
    for _ in range(middle_down):  # Up from the end: the middle of the page
        p.key(UP)
    for _ in range(3):
        p.key(LEFT)
    p.key(F7)
    out["char typed mid-page"] = p.key("x")
    p.key(ALT_F7)
    out["char deleted mid-page"] = p.key(DEL)
    out["cursor move mid-page"] = p.key(RIGHT)
    return out


def nano_actions(p, middle_down):
    out = {"first screen": p.first}
    for _ in range(12):
        p.key(DOWN)
    p.key(END)
    out["char typed at the end"] = p.key("x")
    for _ in range(middle_down):
        p.key(UP)
    p.key(HOME)
    for _ in range(40):
        p.key(RIGHT)
    out["char typed mid-page"] = p.key("x")
    out["char deleted mid-page"] = p.key(DEL)
    out["cursor move mid-page"] = p.key(RIGHT)
    return out


def panel_actions(p):
    out = {"first screen": p.first}
    # The first PgDn (PgUp) takes the bar to the bottom (top) row; the next
    # one turns the page.
    out["PgDn to the bottom row"] = p.key(PGDN)
    out["PgDn"] = p.key(PGDN)
    out["PgUp to the top row"] = p.key(PGUP)
    out["PgUp"] = p.key(PGUP)
    downs = [p.key(DOWN) for _ in range(45)]
    out["bar move within the page"] = downs[0]
    out["bar move that scrolls"] = max(downs)
    return out


def varied_names(directory, count):
    stems = ["BUDGET", "Q", "SALES", "REPORT", "TAX", "PAYROLL", "A", "INVENT", "NOTES", "LEDGER"]
    exts = ["MRL", "WKS", "WK1", "TXT", "MAC", "", "BAK", "DOC"]
    for i in range(count):
        stem = (stems[i % len(stems)] + str(i * 7919 % 10000))[:8]
        ext = exts[i * 31 % len(exts)]
        name = stem + ("." + ext if ext else "")
        with open(os.path.join(directory, name), "wb") as f:
            f.write(b"x" * (i * 37 % 5000))
        t = 1_600_000_000 + i * 86_461
        os.utime(os.path.join(directory, name), (t, t))


def table(title, ours, peer, peer_name):
    print(f"\n{title}")
    print(f"  {'action':<28}{'ours':>6}{peer_name:>7}{'ratio':>7}")
    for action, n in ours.items():
        m = peer.get(action) if peer else None
        ratio = f"{n / m:7.2f}" if m else "      -"
        print(f"  {action:<28}{n:>6}{(m if m is not None else '-'):>7}{ratio}")


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build"))
    keymix = os.path.join(build, "macro_editor", "keymix")
    cellbrg = os.path.join(build, "shell", "cellbrg")
    for prog in (keymix, cellbrg):
        if not os.access(prog, os.X_OK):
            sys.exit(f"build {prog} first")
    work = tempfile.mkdtemp(prefix="terminal-bytes-")
    try:
        # A page of text: 13 rows of the key area, 12 lines for nano.
        text = " ".join(text_lines(13, 80)).replace("  ", " ")[: 13 * 80 - 8]
        macro_file(os.path.join(work, "PAGE.MAC"), text)
        with open(os.path.join(work, "page.txt"), "w") as f:
            f.write("\n".join(text_lines(20, 79)) + "\n")
        p = Pty([keymix, "PAGE.MAC"], work, {"CELLBRG_TEST_TIME": "1700000000"})
        ours = keymix_actions(p, 6)
        p.close()
        peer = None
        if shutil.which("nano"):
            p = Pty(["nano", "--ignorercfiles", "--nohelp", "page.txt"], work, {"HOME": work})
            peer = nano_actions(p, 6)
            p.close()
        table("keymix (peer: nano)", ours, peer, "nano")

        listing = os.path.join(work, "list")
        os.mkdir(listing)
        varied_names(listing, 500)
        p = Pty([cellbrg], listing, {"CELLBRG_TEST_TIME": "1700000000", "HOME": work})
        ours = panel_actions(p)
        p.close()
        peer = None
        if shutil.which("mc"):
            p = Pty(["mc", "-u", "-d", "--nocolor" if os.environ.get("NO_COLOR") else "-c", listing, listing],
                    listing, {"HOME": work, "MC_SKIN": "default"})
            peer = panel_actions(p)
            p.close()
        table("cellbrg shell (peer: mc)", ours, peer, "mc")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
