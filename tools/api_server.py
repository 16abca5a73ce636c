#!/usr/bin/env python3
"""A small API server for the tests and for trying the app: nearby species and sightings
on 127.0.0.1.

    api_server.py [--rules FILE] [--log FILE] [--species FILE] [--sightings N] [--port N]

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
    sightings    a number: that many sightings on a grid around the asked point (below)
and the hostile answers of localserver.py (drop, endless, contentLength, drip, stall, cut).
Without a rule, ".../nearby" answers a nearby list made from the species file (every third
species, with a made-up seasonal abundance that peaks in another season for each), ".../sightings" answers three sightings around
the asked point (or --sightings N of them on the grid), anything else 404.

The sightings grid: sighting i (from 0) is "Sighting <i + 1>", dated June (i mod 28) + 1
2026, in row i // 200 and column i mod 200 of a grid 0.0045 degrees (about 500 m) apart
whose middle row and column (rows // 2, 100) lie on the asked point: 20,000 sightings
cover about 50 by 70 km.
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
    lat, lng = asked_point(query)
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


GRID_STEP = 0.0045
GRID_COLUMNS = 200


def asked_point(query):
    try:
        return float(query.get("lat", ["0"])[0]), float(query.get("lng", ["0"])[0])
    except ValueError:
        return 0.0, 0.0


def grid_sightings(query, count):
    lat, lng = asked_point(query)
    rows = (count + GRID_COLUMNS - 1) // GRID_COLUMNS
    out = []
    for i in range(count):
        row, col = divmod(i, GRID_COLUMNS)
        out.append({"name": "Sighting %d" % (i + 1), "datetime": "2026-06-%02d 10:00:00" % (i % 28 + 1),
                    "type": "observation", "lat": round(lat + (row - rows // 2) * GRID_STEP, 6),
                    "lng": round(lng + (col - GRID_COLUMNS // 2) * GRID_STEP, 6)})
    return out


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
                    count = getattr(args, "sightings", 0)  # servers started from another tool may not set it
                    rule = {"sightings": count} if count else {"json": default_sightings(query)}
                else:
                    rule = {"status": 404, "body": "not found"}
            payload, ctype = None, None
            if "sightings" in rule:
                rule = dict(rule, json=grid_sightings(query, int(rule["sightings"])))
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
    p.add_argument("--sightings", type=int, default=0)
    args = p.parse_args()
    return localserver.serve(args, make_handler(args))


if __name__ == "__main__":
    sys.exit(main())
