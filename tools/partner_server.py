#!/usr/bin/env python3
"""A small stand-in for the partner API on 127.0.0.1: login, photo posts and sighting posts.

    partner_server.py --rules FILE --log FILE [--port N]

It prints "PORT <n>" once it listens. Every request is appended to the log as one JSON
line (method, path, query, headers, body, arrival number) as soon as it has been read,
before it is answered; each answer adds a line {"answered": arrival, "path": "answer:<path>"}
just before it is sent.

Endpoints and their default answers:
    POST /users/login/partner     200 {} (401 when "users" is set and the body's
                                  username/password are not in it)
    POST /taxa/sightings/photos/add
                                  200 {"photo_id": the first 8 hex digits of the SHA-1 of
                                  the decoded photo}
    POST /taxa/sightings/add      200 {"url": "https://partner.example/sighting/1"} (401
                                  when "users" is set and the credential headers do not match)

The rules file (JSON, read again on every request) holds "users" ({name: password}) and
per-path rules with these keys:
    status      the status code to answer with
    json        the answer body (a JSON value) in place of the default
    noPhotoId   a photo answer without "photo_id"
    body        a text body in place of the JSON answer (contentType sets its type)
    redirect    answers 307 to this address
    statuses    photo path only: the status of each photo post by arrival index (0-based)
    order       photo path only: holds the answers until len(order) photo posts have
                arrived, then answers them in this order of arrival indexes (0-based)
and the hostile answers of localserver.py (delayMs, drop, endless, contentLength, drip,
stall, cut...).
"""
import base64
import hashlib
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler
from urllib.parse import urlsplit

import localserver

LOCK = threading.Condition()
STATE = {"arrivals": 0, "photoArrivals": 0, "photoTurn": 0}

LOGIN = "/users/login/partner"
PHOTO = "/taxa/sightings/photos/add"
SIGHTING = "/taxa/sightings/add"
USER_HEADER = "QARN-Quillfern-Username"
PASSWORD_HEADER = "QARN-Quillfern-Password"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        parts = urlsplit(self.path)
        body = localserver.read_body(self)
        with LOCK:
            arrival = STATE["arrivals"]
            STATE["arrivals"] += 1
            photo_index = None
            if parts.path == PHOTO:
                photo_index = STATE["photoArrivals"]
                STATE["photoArrivals"] += 1
            record = {
                "method": self.command,
                "path": parts.path,
                "query": parts.query,
                # Header bytes arrive as Latin-1 text; the client sends UTF-8.
                "headers": {k: v.encode("latin-1").decode("utf-8", "replace") for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
                "arrival": arrival,
            }
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(record) + "\n")
            LOCK.notify_all()
        rules = localserver.read_rules(self.server)
        rule = dict(rules.get(parts.path, {}))
        rule.setdefault("redirectStatus", 307)
        if photo_index is not None and "order" in rule:
            self.wait_turn(rule["order"], photo_index)
        try:
            localserver.wait(rule)
            rule.pop("delayMs", None)
            rule.pop("delay", None)
            if rule.get("drop") or rule.get("redirect"):
                localserver.send(self, rule, 0)
                return
            status, payload = self.answer(parts.path, rule, rules.get("users"), body)
            with LOCK:
                with open(self.server.log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps({"answered": arrival, "path": "answer:" + parts.path}) + "\n")
            if photo_index is not None and "statuses" in rule:
                statuses = rule["statuses"]
                status = int(statuses[photo_index % len(statuses)])
            localserver.send(self, rule, status, None if "body" in rule else json.dumps(payload).encode(),
                             "application/json")
        finally:
            if photo_index is not None and "order" in rule:
                # A gap, so that the client reads each answer before the next one is sent.
                time.sleep(0.4)
                with LOCK:
                    STATE["photoTurn"] += 1
                    LOCK.notify_all()

    def wait_turn(self, order, index):
        # Answers held until every photo post of the order has arrived, then one by one.
        deadline = time.time() + 10
        with LOCK:
            base = index - (index % len(order))
            while time.time() < deadline:
                turn = STATE["photoTurn"]
                arrived = STATE["photoArrivals"] - base >= len(order)
                if arrived and turn - base < len(order) and order[turn - base] == index - base:
                    return
                if turn - base >= len(order):
                    return
                LOCK.wait(0.05)

    def answer(self, path, rule, users, body):
        try:
            data = json.loads(body or b"{}")
        except ValueError:
            data = {}
        status = int(rule.get("status", 200))
        if path == LOGIN:
            if users is not None and users.get(data.get("username")) != data.get("password"):
                status = 401
            return status, rule.get("json", {})
        if path == PHOTO:
            if "json" in rule or rule.get("noPhotoId"):
                return status, rule.get("json", {})
            photo = base64.b64decode(data.get("photo", ""), validate=False)
            return status, {"photo_id": hashlib.sha1(photo).hexdigest()[:8]}
        if path == SIGHTING:
            if users is not None:
                name = self.headers.get(USER_HEADER)
                if users.get(name) != self.headers.get(PASSWORD_HEADER):
                    status = 401
            return status, rule.get("json", {"url": "https://partner.example/sighting/1"})
        return 404, {}


def main():
    args = localserver.arguments(__doc__, rules_required=True, log_required=True).parse_args()
    return localserver.serve(args, Handler)


if __name__ == "__main__":
    sys.exit(main())
