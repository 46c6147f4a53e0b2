#!/usr/bin/env python3
"""The driver's transfer sends a 300-byte file on COM1 to lrzsz's rb on a second pseudo-terminal,
the two far ends joined by a relay: rb must write report.dat (it lower-cases a name with no small
letters, though not in every run) holding exactly those bytes."""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import tty

driver, plugin = sys.argv[1], sys.argv[2]
folder = tempfile.mkdtemp()
try:
    received = os.path.join(folder, "received")
    os.mkdir(received)
    shutil.copy(plugin, folder)
    data = bytes((i * 7 + 3) % 256 for i in range(300))
    with open(os.path.join(folder, "REPORT.DAT"), "wb") as f:
        f.write(data)
    engine_end, engine_line = pty.openpty()
    rb_end, rb_line = pty.openpty()
    for fd in (engine_end, engine_line, rb_end, rb_line):
        tty.setraw(fd)
    env = dict(os.environ, ZOV_SERIAL_COM1=os.ttyname(engine_line))
    run = subprocess.Popen([driver, ".", "7", "transfer", "REPORT.DAT"], cwd=folder, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # rb starts once the driver holds its line open: a receiver's start that came earlier would
    # be dropped when the port is set up, and rb repeats it only after seconds.
    line_name = os.ttyname(engine_line)
    deadline = time.time() + 30

    def holds_line():
        try:
            fds = os.listdir("/proc/%d/fd" % run.pid)
        except OSError:
            return False
        for fd in fds:
            try:
                if os.readlink("/proc/%d/fd/%s" % (run.pid, fd)) == line_name:
                    return True
            except OSError:
                pass
        return False

    while run.poll() is None and not holds_line() and time.time() < deadline:
        time.sleep(0.01)
    time.sleep(0.2)
    rb = subprocess.Popen(["rb", "--ymodem", "-b"], stdin=rb_line, stdout=rb_line,
                          stderr=open(os.path.join(folder, "rb.log"), "w"), cwd=received)
    other = {engine_end: rb_end, rb_end: engine_end}
    deadline = time.time() + 60
    # Relayed until both ends are done: rb takes the closing block after the driver has gone.
    while (run.poll() is None or rb.poll() is None) and time.time() < deadline:
        ready, _, _ = select.select(list(other), [], [], 0.05)
        for fd in ready:
            try:
                os.write(other[fd], os.read(fd, 4096))
            except OSError:
                pass
        if run.poll() is not None and time.time() > deadline - 50:
            deadline = min(deadline, time.time() + 10)
    if rb.poll() is None:
        rb.kill()
    output = run.communicate(timeout=5)[0] if run.poll() is not None else "(still running)"
    print(output, end="")
    # rb lower-cases the name in most runs, not in all: the bytes are what must arrive.
    names = [n for n in os.listdir(received) if n.lower() == "report.dat"]
    got = open(os.path.join(received, names[0]), "rb").read() if names else None
    if run.returncode != 0 or got != data:
        print(open(os.path.join(folder, "rb.log")).read().replace("\r", "\n"))
        print(os.listdir(received))
        print("FAIL: driver exit %s, received %s" % (run.returncode,
                                                      "nothing" if got is None else len(got)))
        sys.exit(1)
    print("transfer to rb passed")
finally:
    shutil.rmtree(folder, ignore_errors=True)
