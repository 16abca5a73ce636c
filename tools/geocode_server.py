#!/usr/bin/env python3
"""A small reverse-geocoding server for the tests and for trying the app: Nominatim-style
answers on 127.0.0.1.

    geocode_server.py [--rules FILE] [--log FILE] [--port N]

It prints "PORT <n>" once it listens (port 0, the default, takes a free one). Every request
is appended to the log as one JSON line (method, path, query, headers) before it is
answered.

GET .../reverse?format=jsonv2&lat=..&lon=.. answers a jsonv2 place whose "address" is the
rule's "address" or, without one, a made-up Vermont street address whose house number
follows the asked point (so two points give two addresses). Other paths answer 404. The
rules file is read again on every request, so a test can change it between steps. Keys:
    status       the status code (default 200)
    address      the "address" object of the answer
    json         a whole answer sent as JSON (wins over address)
    notFound     answers {"error": "Unable to geocode"} (Nominatim's empty result)
    invalid      answers a body that is not JSON
    padBytes     adds that many spaces after the JSON (an oversized answer)
    delay        seconds to wait before answering (a slow server)
    drop         closes the connection without an answer
"""
import argparse
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

LOG_LOCK = threading.Lock()


def read_json(path, default):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return default


def default_address(lat, lon):
    number = int(abs(lat) * 1000 + abs(lon) * 1000) % 1000 + 1
    return {"house_number": str(number), "road": "Main Street", "city": "Montpelier",
            "county": "Washington County", "state": "Vermont", "postcode": "05602",
            "country": "United States", "country_code": "us"}


def make_handler(args):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            parts = urlsplit(self.path)
            entry = {"method": self.command, "path": parts.path, "query": parts.query,
                     "headers": {k: v for k, v in self.headers.items()}}
            if args.log:
                with LOG_LOCK, open(args.log, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry) + "\n")
            rules = read_json(args.rules, {}) if args.rules else {}
            if rules.get("delay"):
                time.sleep(float(rules["delay"]))
            if rules.get("drop"):
                self.close_connection = True
                self.connection.close()
                return
            if not parts.path.endswith("/reverse"):
                return self.send(404, b"not found", "text/plain")
            query = parse_qs(parts.query)
            try:
                lat = float(query.get("lat", ["0"])[0])
                lon = float(query.get("lon", ["0"])[0])
            except ValueError:
                return self.send(400, json.dumps({"error": "bad coordinates"}).encode())
            if rules.get("invalid"):
                payload = b"<html>not json</html>"
            elif rules.get("notFound"):
                payload = json.dumps({"error": "Unable to geocode"}).encode()
            elif "json" in rules:
                payload = json.dumps(rules["json"]).encode()
            else:
                address = rules.get("address", default_address(lat, lon))
                payload = json.dumps({"place_id": 1, "lat": str(lat), "lon": str(lon), "category": "place",
                                      "type": "house", "display_name": ", ".join(address.values()),
                                      "address": address}).encode()
            payload += b" " * int(rules.get("padBytes", 0))
            self.send(int(rules.get("status", 200)), payload)

        def send(self, status, payload, ctype="application/json"):
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)

    return Handler


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--rules")
    p.add_argument("--log")
    p.add_argument("--port", type=int, default=0)
    args = p.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(args))
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
