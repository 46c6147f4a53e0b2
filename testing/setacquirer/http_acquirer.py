#!/usr/bin/env python3
"""An acquirer's HTTP gateway for the SET HTTP client: every POST is kept in FOLDER/posted
(body) and FOLDER/posted.headers, and answered with "RES:" and the body; with --404 every POST
gets 404 Not Found. Prints "listening on port N" once it serves."""
import http.server
import os
import sys

folder = sys.argv[1]
not_found = "--404" in sys.argv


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
        answer = b"RES:" + body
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
