#!/usr/bin/env python3
"""A small map tile server for the tests and demos: generated PNG tiles on 127.0.0.1.

    tile_server.py [--rules FILE] [--log FILE] [--delay-ms N] [--port N] [--max-zoom Z]

It prints "PORT <n>" once it listens. GET /{z}/{x}/{y}.png answers a 256 x 256 PNG whose
colour is tile_color(z, x, y) with a dark two-pixel border; tiles outside the zoom's grid
or above --max-zoom answer 404. Every request is appended to the log as one JSON line
when it arrives ("event": "request": path, headers, "inFlight": the requests being
held at that moment, this one included) and again when it ends ("event": "done" or
"aborted" when the client went away). --delay-ms holds each answer that long, so a test
can see how many requests a client keeps open at once. The rules file, read again on every
request, may set "delayMs" and "maxZoom" in place of the options.
"""
import argparse
import json
import re
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATE = {"inFlight": 0}
TILE = re.compile(r"^/(\d+)/(\d+)/(\d+)\.png$")
SIZE = 256


def tile_color(z, x, y):
    """The fill colour of a tile: light, distinct for neighbours (tests compute it too)."""
    return (150 + (x * 37 + z * 11) % 100, 150 + (y * 53 + z * 7) % 100, 200 - (x + y) % 2 * 40)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def make_tile(z, x, y):
    fill = bytes(tile_color(z, x, y))
    border = bytes((60, 60, 60))
    edge = border * SIZE
    inner = border * 2 + fill * (SIZE - 4) + border * 2
    rows = [edge, edge] + [inner] * (SIZE - 4) + [edge, edge]
    return png(SIZE, SIZE, rows)


class TileHTTPServer(ThreadingHTTPServer):
    daemon_threads = True
    rules_path = None

    def rules(self):
        if not self.rules_path:
            return {}
        try:
            with open(self.rules_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, entry):
        if not self.server.log_path:
            return
        with LOCK:
            with open(self.server.log_path, "a") as f:
                f.write(json.dumps(entry) + "\n")

    def do_GET(self):
        with LOCK:
            STATE["inFlight"] += 1
            in_flight = STATE["inFlight"]
        self.record({"event": "request", "path": self.path, "headers": dict(self.headers.items()),
                     "inFlight": in_flight, "time": time.time()})
        outcome = "done"
        counted = True
        try:
            rules = self.server.rules()
            delay = rules.get("delayMs", self.server.delay_ms) / 1000.0
            if delay > 0:
                time.sleep(delay)
            # Counted as held until the answer starts, so a client's next request cannot
            # overlap this one in the count.
            with LOCK:
                STATE["inFlight"] -= 1
            counted = False
            m = TILE.match(self.path.split("?")[0])
            z, x, y = (int(v) for v in m.groups()) if m else (-1, 0, 0)
            if not m or z > rules.get("maxZoom", self.server.max_zoom) or not (0 <= x < 2 ** z and 0 <= y < 2 ** z):
                body, status, kind = b"no such tile\n", 404, "text/plain"
            else:
                body, status, kind = make_tile(z, x, y), 200, "image/png"
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            outcome = "aborted"
        finally:
            if counted:
                with LOCK:
                    STATE["inFlight"] -= 1
            self.record({"event": outcome, "path": self.path, "time": time.time()})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rules")
    ap.add_argument("--log")
    ap.add_argument("--delay-ms", type=int, default=0)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--max-zoom", type=int, default=19)
    args = ap.parse_args()
    server = TileHTTPServer(("127.0.0.1", args.port), Handler)
    server.rules_path = args.rules
    server.log_path = args.log
    server.delay_ms = args.delay_ms
    server.max_zoom = args.max_zoom
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
