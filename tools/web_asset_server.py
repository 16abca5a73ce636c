#!/usr/bin/env python3
"""A tiny HTTP server for web view tests: it logs every request it gets.

Prints "PORT <n>" on its first line, then one "GET <path>" or "POST <path>" line per
request, flushed at once, so a test can tell exactly what a page fetched or sent.
/page.html is a page that shows /pixel.png; every other GET answers with a 1x1 PNG, every
POST with an empty 204.
"""
import http.server
import os
import socketserver
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

PIXEL = Canvas(1, 1, (41, 115, 77, 255)).png_bytes()
PAGE = b"<!DOCTYPE html><html><body><img id='pic' src='/pixel.png'></body></html>"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print("GET " + self.path, flush=True)
        body, kind = (PAGE, "text/html") if self.path == "/page.html" else (PIXEL, "image/png")
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        print("POST " + self.path, flush=True)
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    with socketserver.TCPServer(("127.0.0.1", 0), Handler) as server:
        print("PORT %d" % server.server_address[1], flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            sys.exit(0)
