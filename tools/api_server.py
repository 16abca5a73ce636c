#!/usr/bin/env python3
"""A small API server for the tests and for trying the app: nearby species and sightings
on 127.0.0.1.

    api_server.py [--rules FILE] [--log FILE] [--species FILE] [--port N]

It prints "PORT <n>" once it listens (port 0, the default, takes a free one). Every request
is appended to the log as one JSON line (method, path, query, headers) before it is
answered.

A request is answered by the rule for its path ("/guide/nearby", "/quills/sightings"); the
rules file is read again on every request, so a test can change it between steps. Rule
keys:
    status       the status code (default 200)
    json         a value sent as JSON
    body         a text body; contentType sets its type (default text/plain)
    delay        seconds to wait before answering (a slow server)
    nearbyBytes  a nearby answer of about this many bytes: short records without abundance,
                 each species of the species file in turn, as a busy region's answer runs
    sightingsBytes  a sightings answer of about this many bytes: records as the default
                 ones, each with its own name, date and place around the asked point
and the hostile answers of localserver.py (drop, endless, contentLength, drip, stall, cut).
Without a rule, ".../nearby" answers a nearby list made from the species file (every third
species, with a made-up seasonal abundance that peaks in another season for each), ".../sightings" answers three sightings around
the asked point, anything else 404.
"""
import json
import os
import sys
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, urlsplit

import localserver

# The edition's key names of the taxon id and the seasonal abundance.
TAXON_KEY = "taxon_id"
ABUNDANCE_KEY = "year_abundance"


def species_ids(path):
    data = localserver.read_json(path, {})
    for value in data.values() if isinstance(data, dict) else []:
        if isinstance(value, list) and value and isinstance(value[0], dict) and TAXON_KEY in value[0]:
            return [s[TAXON_KEY] for s in value]
    return []


def default_nearby(path):
    records = []
    for n, taxon in enumerate(species_ids(path)[::3]):
        peak = 4 + n % 7
        # A season of about four months around a quarter-month that moves through the year.
        centre = (7 * n) % 48
        abundance = [max(0, peak - min(abs(q - centre), 48 - abs(q - centre)) // 2) for q in range(48)]
        records.append({TAXON_KEY: taxon, ABUNDANCE_KEY: abundance})
    return {"nearby": records}


def default_sightings(query):
    try:
        lat = float(query.get("lat", ["0"])[0])
        lng = float(query.get("lng", ["0"])[0])
    except ValueError:
        lat = lng = 0.0
    return [{"name": "Sighting %d" % (i + 1), "datetime": "2026-06-0%d 10:00:00" % (i + 1),
             "type": "observation", "lat": lat + 0.01 * (i + 1), "lng": lng - 0.01 * (i + 1)}
            for i in range(3)]


def big_nearby(path, size):
    ids = species_ids(path) or [1]
    cycle = b",".join(b'{"%s":%d}' % (TAXON_KEY.encode(), int(t)) for t in ids)
    head, tail = b'{"nearby":[', b"]}"
    repeats = max(1, (size - len(head) - len(tail)) // (len(cycle) + 1))
    return head + b",".join([cycle] * repeats) + tail


def big_sightings(query, size):
    try:
        lat = float(query.get("lat", ["0"])[0])
        lng = float(query.get("lng", ["0"])[0])
    except ValueError:
        lat = lng = 0.0
    parts, total, n = [], 2, 0
    while total < size:
        n += 1
        record = ('{"name": "Sighting %d", "datetime": "2026-%02d-%02d %02d:%02d:00", "type": "observation", '
                  '"lat": %.5f, "lng": %.5f}' % (n, 1 + n % 12, 1 + n % 28, n % 24, n % 60,
                                                 lat + 0.0001 * (n % 997), lng - 0.0001 * (n % 991))).encode()
        parts.append(record)
        total += len(record) + 2
    return b"[" + b", ".join(parts) + b"]"


def make_handler(args):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            self.answer()

        def do_POST(self):
            self.answer()

        def answer(self):
            parts = urlsplit(self.path)
            body = localserver.read_body(self)
            localserver.append_log(self.server, {
                "method": self.command, "path": parts.path, "query": parts.query,
                "headers": {k: v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace")})
            rule = localserver.read_rules(self.server).get(parts.path)
            query = parse_qs(parts.query)
            if rule is None:
                if parts.path.endswith("/nearby"):
                    rule = {"json": default_nearby(args.species)}
                elif parts.path.endswith("/sightings"):
                    rule = {"json": default_sightings(query)}
                else:
                    rule = {"status": 404, "body": "not found"}
            payload, ctype = None, None
            if "nearbyBytes" in rule:
                payload, ctype = big_nearby(args.species, int(rule["nearbyBytes"])), "application/json"
            elif "sightingsBytes" in rule:
                payload, ctype = big_sightings(query, int(rule["sightingsBytes"])), "application/json"
            elif "json" in rule:
                payload, ctype = json.dumps(rule["json"]).encode(), "application/json"
            localserver.send(self, rule, int(rule.get("status", 200)), payload, ctype)

    return Handler


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = localserver.arguments(__doc__)
    p.add_argument("--species", default=os.path.join(here, "..", "resources", "species_qf.json"))
    args = p.parse_args()
    return localserver.serve(args, make_handler(args))


if __name__ == "__main__":
    sys.exit(main())
