#!/usr/bin/env python3
"""An acquirer's HTTP gateway for the SET HTTP client: every POST is kept in FOLDER/posted
(body) and FOLDER/posted.headers, and answered with "RES:" and the body; with --404 every POST
gets 404 Not Found. With --program PROGRAM DSN PINFILE the body goes through the acquirer
program instead, as the payment service hands it over: written to FOLDER/mer.acq, the program
run with "-" DSN FOLDER/ acq mer and the PIN of PINFILE on its standard input, and its
FOLDER/acq.mer is the answer. Prints "listening on port N" once it serves."""
import http.server
import os
import subprocess
import sys

folder = sys.argv[1]
not_found = "--404" in sys.argv
program = None
if "--program" in sys.argv:
    at = sys.argv.index("--program")
    program, dsn, pin_file = sys.argv[at + 1:at + 4]


def through_program(body):
    request = os.path.join(folder, "mer.acq")
    answer = os.path.join(folder, "acq.mer")
    with open(os.open(request, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "wb") as out:
        out.write(body)
    if os.path.exists(answer):
        os.remove(answer)
    with open(pin_file, "rb") as pin:
        subprocess.run([program, "-", dsn, folder + "/", "acq", "mer"], stdin=pin, check=False)
    if not os.path.exists(answer):
        return b""
    with open(answer, "rb") as got:
        return got.read()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(folder, "posted"), "wb") as out:
            out.write(body)
        with open(os.path.join(folder, "posted.headers"), "w") as out:
            out.write(self.path + "\n" + str(self.headers))
        if not_found:
            self.send_error(404, "Not Found")
            return
        answer = through_program(body) if program else b"RES:" + body
        self.send_response(200)
        self.send_header("Content-Type", "application/set-payment")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("listening on port %d" % server.server_address[1], flush=True)
server.serve_forever()
