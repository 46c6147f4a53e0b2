#!/usr/bin/env python3
"""The driver's transfer sends a 300-byte file on COM1 to lrzsz's rb on a second pseudo-terminal,
the two far ends joined by a relay: rb must write report.dat (it lower-cases a name with no small
letters) holding exactly those bytes."""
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
    rb = subprocess.Popen(["rb", "--ymodem", "-b"], stdin=rb_line, stdout=rb_line,
                          stderr=subprocess.DEVNULL, cwd=received)
    env = dict(os.environ, ZOV_SERIAL_COM1=os.ttyname(engine_line))
    run = subprocess.Popen([driver, ".", "7", "transfer", "REPORT.DAT"], cwd=folder, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    other = {engine_end: rb_end, rb_end: engine_end}
    deadline = time.time() + 60
    while run.poll() is None and time.time() < deadline:
        ready, _, _ = select.select(list(other), [], [], 0.05)
        for fd in ready:
            try:
                os.write(other[fd], os.read(fd, 4096))
            except OSError:
                pass
    # rb's last acknowledgement may still be on its way.
    try:
        rb.wait(timeout=5)
    except subprocess.TimeoutExpired:
        rb.kill()
    output = run.communicate(timeout=5)[0] if run.poll() is not None else "(still running)"
    print(output, end="")
    path = os.path.join(received, "report.dat")
    got = open(path, "rb").read() if os.path.exists(path) else None
    if run.returncode != 0 or got != data:
        print("FAIL: driver exit %s, received %s" % (run.returncode,
                                                      "nothing" if got is None else len(got)))
        sys.exit(1)
    print("transfer to rb passed")
finally:
    shutil.rmtree(folder, ignore_errors=True)
