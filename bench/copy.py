#!/usr/bin/env python3
"""copy.py [BUILD_DIR] [RUNS] [MB]: F4 Copy of a large file against dd.

A file of MB megabytes (default 1024: 1 GiB) of random bytes is copied RUNS
times (default 5) by the cellbrg shell's F4, driven on an 80 x 25
pseudo-terminal as a user would (the bar to the file, F4, the new name,
Enter, and F10 once the panel is back), and as often by

    dd if=SRC of=DST bs=1M conv=fsync

which makes the copy as durable as F4 does (F4 syncs the copy before it puts
it in place, and then its directory). The two alternate, so that a change of
the machine's load hits both; before each copy the previous one is removed
and the disk synced, and the source stays in the page cache throughout. Printed as
medians: the F4 copy from the Enter that starts it to the panel waiting for a
key again (the re-read included); the cellbrg process from that Enter to its
exit (F10 typed as soon as the panel is back: the copy, the panel and the
program's end, as dd's figure holds its start and end); dd's whole process;
the CPU time (user and system) of each whole process; then the ratios
(target: F4 within 1.1 times dd).

The files are made in CELLBRG_BENCH_COPY_DIR (default: a new folder in the
system's temporary folder); it needs room for three copies.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

RIGHT, F4, F10, ENTER = "\033OC", "\033OS", "\033[21~", "\r"
IDLE = re.compile(rb"\033\]2;bench (\d+)\007")


class Shell:
    """cellbrg on a pseudo-terminal; its idle announcements (CELLBRG_TEST_IDLE)
    tell when it waits for a key."""

    def __init__(self, program, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            env = dict(os.environ)
            # The clock stands still, so that only a wait for a key is announced
            # (a clock redrawn each second would be announced too).
            env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "CELLBRG_TEST_IDLE": "bench",
                        "CELLBRG_TEST_TIME": "754000000"})
            env.pop("LC_ALL", None)
            try:
                os.execve(program, [program], env)
            finally:
                os._exit(127)
        self.seen = b""
        self.idle = 0

    def wait_idle(self, limit=600.0):
        """Reads until the next idle announcement; False when none came."""
        end = time.monotonic() + limit
        want = self.idle + 1
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], 1.0)
            if not r:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return False
            if not chunk:
                return False
            self.seen = (self.seen + chunk)[-256:]
            counts = [int(m.group(1)) for m in IDLE.finditer(self.seen)]
            if counts and counts[-1] >= want:
                self.idle = counts[-1]
                self.seen = b""
                return True
        return False

    def settle(self, quiet=0.3):
        """Takes in the announcements of keys still being handled."""
        while True:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                return
            chunk = os.read(self.fd, 65536)
            if not chunk:
                return
            self.seen = (self.seen + chunk)[-256:]
            counts = [int(m.group(1)) for m in IDLE.finditer(self.seen)]
            if counts:
                self.idle = max(self.idle, counts[-1])

    def type(self, keys):
        os.write(self.fd, keys.encode())

    def end(self):
        """F10, then the exit; gives the CPU time (user and system) of the
        whole process."""
        self.type(F10)
        end = time.monotonic() + 30
        while True:
            r, _, _ = select.select([self.fd], [], [], 1.0)
            if time.monotonic() > end:
                sys.exit("cellbrg did not end after F10")
            if not r:
                continue
            try:
                if not os.read(self.fd, 65536):
                    break
            except OSError:
                break
        _, _, usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return usage.ru_utime + usage.ru_stime

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def sync():
    subprocess.run(["sync"], check=True)


def f4_copy(program, work):
    """One copy by F4: the times from the Enter that starts it to the panel
    back and to the end of the process (F10 typed as soon as the panel is
    back), and the process's CPU time."""
    shell = Shell(program, work)
    try:
        if not shell.wait_idle(30):
            sys.exit("cellbrg did not start")
        shell.type(RIGHT)  # <PARENT> first, SRC.DAT beside it
        shell.wait_idle(30)
        shell.type(F4)
        shell.wait_idle(30)
        shell.type("COPY.DAT")
        shell.wait_idle(30)
        shell.settle()
        t0 = time.monotonic()
        shell.type(ENTER)
        if not shell.wait_idle():
            sys.exit("the copy did not end")
        copy = time.monotonic() - t0
        cpu = shell.end()
        return copy, time.monotonic() - t0, cpu
    except BaseException:
        shell.kill()
        raise


def dd_copy(work):
    """One copy by dd: its whole time and its CPU time."""
    t0 = time.monotonic()
    p = subprocess.Popen(["dd", "if=SRC.DAT", "of=DD.DAT", "bs=1M", "conv=fsync"], cwd=work,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("dd failed")
    return time.monotonic() - t0, usage.ru_utime + usage.ru_stime


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    mb = int(sys.argv[3]) if len(sys.argv) > 3 else 1024
    program = os.path.abspath(os.path.join(build, "shell", "cellbrg"))
    if not os.access(program, os.X_OK):
        sys.exit(f"build {build} first (target cellbrg)")
    if not shutil.which("dd"):
        sys.exit("dd is not installed")
    base = os.environ.get("CELLBRG_BENCH_COPY_DIR")
    work = tempfile.mkdtemp(prefix="cellbrg-copy-", dir=base)
    try:
        src = os.path.join(work, "SRC.DAT")
        with open(src, "wb") as f:
            for _ in range(mb):
                f.write(os.urandom(1 << 20))
        sync()
        with open(src, "rb") as f:  # into the page cache
            while f.read(1 << 24):
                pass
        f4, whole, dd, f4_cpu, dd_cpu = [], [], [], [], []
        for _ in range(runs):
            for name in ("COPY.DAT", "DD.DAT"):
                if os.path.exists(os.path.join(work, name)):
                    os.unlink(os.path.join(work, name))
            sync()
            copy, process, cpu = f4_copy(program, work)
            f4.append(copy)
            whole.append(process)
            f4_cpu.append(cpu)
            if not filecmp(src, os.path.join(work, "COPY.DAT")):
                sys.exit("the copy differs from its source")
            os.unlink(os.path.join(work, "COPY.DAT"))
            sync()
            t, cpu = dd_copy(work)
            dd.append(t)
            dd_cpu.append(cpu)
        m = statistics.median
        print(f"file: {mb} MB, {runs} runs each, interleaved (medians; all runs in brackets)")
        for label, times in (("F4 copy (Enter to the panel back)", f4), ("cellbrg from Enter to its exit", whole),
                             ("dd bs=1M conv=fsync", dd), ("cellbrg CPU (user + system)", f4_cpu),
                             ("dd CPU (user + system)", dd_cpu)):
            print(f"{label:36} {m(times):7.3f} s   [{' '.join(f'{t:.3f}' for t in times)}]")
        print(f"ratio F4 copy / dd: {m(f4) / m(dd):.2f}; Enter to exit / dd: {m(whole) / m(dd):.2f} (target <= 1.1)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def filecmp(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 24), fb.read(1 << 24)
            if x != y:
                return False
            if not x:
                return True


if __name__ == "__main__":
    main()
