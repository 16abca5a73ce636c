#!/usr/bin/env python3
"""A small map tile server for the tests and demos: generated PNG tiles on 127.0.0.1.

    tile_server.py [--rules FILE] [--log FILE] [--delay-ms N] [--port N] [--max-zoom Z] [--tile-size N]

It prints "PORT <n>" once it listens. GET /{z}/{x}/{y}.png answers a 256 x 256 PNG (or
--tile-size pixels a side, as a dense screen's tile source sends 512) whose
colour is tile_color(z, x, y) with a dark two-pixel border; tiles outside the zoom's grid
or above --max-zoom answer 404. Every request is appended to the log as one JSON line
when it arrives ("event": "request": path, headers, "inFlight": the requests being
held at that moment, this one included) and again when it ends ("event": "done" or
"aborted" when the client went away). --delay-ms holds each answer that long, so a test
can see how many requests a client keeps open at once. The rules file, read again on every
request, may set "delayMs" and "maxZoom" in place of the options, and "tile": a rule for
every tile answer with "status", "bomb" ([width, height]: a PNG tiny on the wire and huge
decoded), "padBytes" (the tile grows by a chunk of this many bytes that decoders skip) and the hostile answers of localserver.py (endless, contentLength, drip, cut...).
"""
import re
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler

import localserver

LOCK = threading.Lock()
STATE = {"inFlight": 0}
TILE = re.compile(r"^/(\d+)/(\d+)/(\d+)\.png$")
SIZE = 256


def tile_color(z, x, y):
    """The fill colour of a tile: light, distinct for neighbours (tests compute it too)."""
    return (150 + (x * 37 + z * 11) % 100, 150 + (y * 53 + z * 7) % 100, 200 - (x + y) % 2 * 40)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_of(width, height, idat):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def png(width, height, rows):
    return png_of(width, height, zlib.compress(b"".join(b"\x00" + row for row in rows), 6))


def make_bomb(width, height):
    """A PNG of one colour that is small on the wire and huge once decoded."""
    row = b"\x00" + bytes(width * 3)
    z = zlib.compressobj(9)
    return png_of(width, height, b"".join(z.compress(row) for _ in range(height)) + z.flush())


def make_tile(z, x, y, size=SIZE):
    fill = bytes(tile_color(z, x, y))
    border = bytes((60, 60, 60))
    edge = border * size
    inner = border * 2 + fill * (size - 4) + border * 2
    rows = [edge, edge] + [inner] * (size - 4) + [edge, edge]
    return png(size, size, rows)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, entry):
        localserver.append_log(self.server, entry)

    def do_GET(self):
        with LOCK:
            STATE["inFlight"] += 1
            in_flight = STATE["inFlight"]
        self.record({"event": "request", "path": self.path, "headers": dict(self.headers.items()),
                     "inFlight": in_flight, "time": time.time()})
        outcome = "done"
        counted = True
        try:
            rules = localserver.read_rules(self.server)
            delay = rules.get("delayMs", self.server.args.delay_ms) / 1000.0
            if delay > 0:
                time.sleep(delay)
            # Counted as held until the answer starts, so a client's next request cannot
            # overlap this one in the count.
            with LOCK:
                STATE["inFlight"] -= 1
            counted = False
            m = TILE.match(self.path.split("?")[0])
            z, x, y = (int(v) for v in m.groups()) if m else (-1, 0, 0)
            if not m or z > rules.get("maxZoom", self.server.args.max_zoom) or not (0 <= x < 2 ** z and 0 <= y < 2 ** z):
                body, status, kind = b"no such tile\n", 404, "text/plain"
            else:
                body, status, kind = make_tile(z, x, y, getattr(self.server.args, "tile_size", SIZE)), 200, "image/png"
            tile_rule = rules.get("tile", {})
            if tile_rule.get("bomb"):
                body = make_bomb(*tile_rule["bomb"])
            if tile_rule.get("padBytes"):
                # An ancillary chunk that decoders skip, just before IEND (12 bytes).
                body = body[:-12] + chunk(b"zaPd", bytes(int(tile_rule["padBytes"]))) + body[-12:]
            if not localserver.send(self, tile_rule, int(tile_rule.get("status", status)),
                                    None if "body" in tile_rule else body, kind):
                outcome = "aborted"
        except (BrokenPipeError, ConnectionResetError):
            outcome = "aborted"
        finally:
            if counted:
                with LOCK:
                    STATE["inFlight"] -= 1
            self.record({"event": outcome, "path": self.path, "time": time.time()})


def main():
    ap = localserver.arguments(__doc__)
    ap.add_argument("--delay-ms", type=int, default=0)
    ap.add_argument("--max-zoom", type=int, default=19)
    ap.add_argument("--tile-size", type=int, default=SIZE)
    return localserver.serve(ap.parse_args(), Handler)


if __name__ == "__main__":
    sys.exit(main())
