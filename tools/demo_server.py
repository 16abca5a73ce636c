#!/usr/bin/env python3
"""One local server for trying every network feature of the app offline, on one port of
127.0.0.1: it runs our feature servers inside this process and passes each request to the
one that serves its path.

    demo_server.py [--log FILE] [--port N] [--species FILE]

It prints "PORT <n>" once it listens. With --log every request is appended as one JSON line
(method, path, query, the server it went to). Point the app at it with
    --setting apiServer=http://127.0.0.1:<n>/ --setting contentServer=http://127.0.0.1:<n>/
    --setting mapTileURL=http://127.0.0.1:<n>/tiles/{z}/{x}/{y}.png
    --setting geocoderURL=http://127.0.0.1:<n>/geocode/
(./run.sh --demo does all of it).

Paths:
    /users/..., /taxa/...       sign-in, photo and sighting posts (partner_server.py); the
                                test account is TEST_USER / TEST_PASSWORD
    .../nearby, .../sightings   nearby species and sightings (api_server.py)
    /tiles/{z}/{x}/{y}.png      map tiles (tile_server.py)
    /geocode/reverse            addresses of points (geocode_server.py)
    anything else               content (content_server.py): an illustrations pack newer than
                                the shipped content, with one new picture of the first
                                illustrated species, offered until the app has taken it
                                (a pack request stamped at or after PUBLISHED answers 204);
                                the other packs and the texts answer 204
"""
import argparse
import http.client
import json
import os
import sys
import tempfile
import zipfile
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, urlsplit

import api_server
import content_server
import geocode_server
import localserver
import partner_server
import tile_server

TEST_USER = "demo"
TEST_PASSWORD = "quillfern"
# The stamp of the demo pack: after the shipped content's, before any update made today.
PUBLISHED = "20261215000000"
HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")


def demo_pack(root):
    """Writes the illustrations pack into root and returns the content server's rules:
    the pack and its index, which lists the species' shipped pictures and the new one."""
    folder = os.path.join(RESOURCES, "illustrations_qf")
    species = sorted(d for d in os.listdir(folder) if os.path.isfile(os.path.join(folder, d, "resourceIndex.txt")))[0]
    with open(os.path.join(folder, species, "resourceIndex.txt"), encoding="utf-8") as f:
        index = json.load(f)
    photos = os.path.join(RESOURCES, "photos_qf")
    picture = next(os.path.join(photos, d, n) for d in sorted(os.listdir(photos)) if d != species
                   for n in sorted(os.listdir(os.path.join(photos, d))) if n.endswith(".jpg"))
    name = "%s-new.jpg" % species
    with zipfile.ZipFile(os.path.join(root, "illustrations.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.write(picture, "illustrations/%s/%s" % (species, name))
    index.append({"taxon_id": int(species), "illustration": name, "title": "New in this update"})
    return {"/quills/illustrations.zip": {"file": "illustrations.zip"}, "/quills/illustrations": {"json": index}}


def backends(args, scratch):
    """Starts each feature server on a port of its own; returns {name: port}."""
    def namespace(name, **extra):
        rules = os.path.join(scratch, name + "-rules.json")
        return argparse.Namespace(rules=rules, log=os.path.join(scratch, name + "-log.jsonl"), port=0, **extra)

    def write_rules(ns, rules):
        with open(ns.rules, "w", encoding="utf-8") as f:
            json.dump(rules, f)

    content_root = os.path.join(scratch, "content")
    os.mkdir(content_root)
    servers = {}
    ns = namespace("content")
    write_rules(ns, demo_pack(content_root))
    servers["content"] = localserver.start_in_background(ns, content_server.Handler, root=content_root)
    ns = namespace("partner")
    write_rules(ns, {"users": {TEST_USER: TEST_PASSWORD}})
    servers["partner"] = localserver.start_in_background(ns, partner_server.Handler)
    ns = namespace("api", species=args.species)
    servers["api"] = localserver.start_in_background(ns, api_server.make_handler(ns))
    ns = namespace("tiles", delay_ms=0, max_zoom=19)
    servers["tiles"] = localserver.start_in_background(ns, tile_server.Handler)
    servers["geocode"] = localserver.start_in_background(namespace("geocode"), geocode_server.make_handler())
    return {name: s.server_address[1] for name, s in servers.items()}


def route(path):
    """The feature server for a path, and the path it is asked for there."""
    if path.startswith("/tiles/"):
        return "tiles", path[len("/tiles"):]
    if path.startswith("/geocode/"):
        return "geocode", path[len("/geocode"):]
    if path.startswith("/users/") or path.startswith("/taxa/"):
        return "partner", path
    if path.endswith("/nearby") or path.endswith("/sightings"):
        return "api", path
    return "content", path


def already_taken(parts):
    stamp = parse_qs(parts.query).get("datetime", [""])[0]
    return parts.path.endswith(".zip") and stamp >= PUBLISHED


def make_handler(ports):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            self.forward()

        def do_POST(self):
            self.forward()

        def forward(self):
            parts = urlsplit(self.path)
            body = localserver.read_body(self)
            name, path = route(parts.path)
            localserver.append_log(self.server, {"method": self.command, "path": parts.path,
                                                 "query": parts.query, "server": name})
            if name == "content" and already_taken(parts):
                localserver.send(self, {}, 204)
                return
            target = path + ("?" + parts.query if parts.query else "")
            headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
            conn = http.client.HTTPConnection("127.0.0.1", ports[name], timeout=60)
            try:
                conn.request(self.command, target, body=body or None, headers=headers)
                answer = conn.getresponse()
                payload = answer.read()
            except (OSError, http.client.HTTPException):
                # The feature server closed without an answer: so does this one.
                localserver.send(self, {"drop": True}, 0)
                return
            finally:
                conn.close()
            self.send_response(answer.status)
            for k, v in answer.getheaders():
                if k.lower() not in ("content-length", "connection", "transfer-encoding", "date", "server"):
                    self.send_header(k, v)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)

    return Handler


def main():
    p = localserver.arguments(__doc__)
    p.add_argument("--species", default=os.path.join(RESOURCES, "species_qf.json"))
    args = p.parse_args()
    with tempfile.TemporaryDirectory(prefix="quillfern-demo-") as scratch:
        return localserver.serve(args, make_handler(backends(args, scratch)))


if __name__ == "__main__":
    sys.exit(main())
