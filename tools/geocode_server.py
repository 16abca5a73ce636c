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
and the hostile answers of tools/localserver.py (delay, drop, cut, stall, drip...).
"""
import json
import sys
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, urlsplit

import localserver


def default_address(lat, lon):
    number = int(abs(lat) * 1000 + abs(lon) * 1000) % 1000 + 1
    return {"house_number": str(number), "road": "Main Street", "city": "Montpelier",
            "county": "Washington County", "state": "Vermont", "postcode": "05602",
            "country": "United States", "country_code": "us"}


def make_handler():
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            parts = urlsplit(self.path)
            localserver.append_log(self.server, {
                "method": self.command, "path": parts.path, "query": parts.query,
                "headers": {k: v for k, v in self.headers.items()}})
            rules = localserver.read_rules(self.server)
            if not parts.path.endswith("/reverse"):
                return localserver.send(self, rules, 404, b"not found", "text/plain")
            query = parse_qs(parts.query)
            try:
                lat = float(query.get("lat", ["0"])[0])
                lon = float(query.get("lon", ["0"])[0])
            except ValueError:
                return localserver.send(self, rules, 400, json.dumps({"error": "bad coordinates"}).encode(),
                                        "application/json")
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
            localserver.send(self, rules, int(rules.get("status", 200)), payload, "application/json")

    return Handler


def main():
    args = localserver.arguments(__doc__).parse_args()
    return localserver.serve(args, make_handler())


if __name__ == "__main__":
    sys.exit(main())
