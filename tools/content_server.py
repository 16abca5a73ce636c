#!/usr/bin/env python3
"""A small content server for the tests: packs, indexes and texts on 127.0.0.1.

    content_server.py --root DIR --rules FILE --log FILE [--port N]

It prints "PORT <n>" once it listens. Every request is appended to the log as one JSON
line (method, path, query, headers) before it is answered.

A request is answered by the rule for "<path>@<language>" (the first tag of its
Accept-Language) or for "<path>"; the rules file is read again on every request, so a test
can change it between steps. Without a rule, a file under --root at the request path is
served, else 204 (nothing newer). Rule keys:
    status       the status code (default 200)
    json         a value sent as JSON; gzip-encoded when the request accepts gzip
    body         a text body; contentType sets its type
    zip          entries of an archive built on the fly: {"name", "data"} and optionally
                 "symlink" (the entry is a link to that target), "declaredSize" (the size
                 the archive claims), "badCrc" (a wrong checksum, found only once the
                 entry has been read), "repeat" (copies, "{i}" in name/data numbered),
                 "zeros" (the entry holds this many zero bytes: a zip bomb that tells the
                 truth about its size)
    file         a file under --root to send
and the hostile answers of localserver.py (redirect, delayMs, stall, cut, endless,
contentLength, drip, gzipZeros, drop).
"""
import gzip
import io
import json
import os
import struct
import sys
import zipfile
from http.server import BaseHTTPRequestHandler
from urllib.parse import urlsplit

import localserver


def build_zip(entries):
    buf = io.BytesIO()
    lies = {}
    bad_crc = set()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for entry in entries:
            for i in range(int(entry.get("repeat", 1))):
                name = entry["name"].replace("{i}", str(i))
                if "symlink" in entry:
                    info = zipfile.ZipInfo(name)
                    info.create_system = 3
                    info.external_attr = 0o120777 << 16
                    z.writestr(info, entry["symlink"])
                    continue
                info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
                info.create_system = 3
                info.external_attr = (0o040755 if name.endswith("/") else 0o100644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                if "zeros" in entry:
                    with z.open(info, "w") as out:
                        left = int(entry["zeros"])
                        while left > 0:
                            out.write(localserver.BLOCK[:left])
                            left -= len(localserver.BLOCK)
                else:
                    z.writestr(info, entry.get("data", "").replace("{i}", str(i)).encode())
                if "declaredSize" in entry:
                    lies[name] = int(entry["declaredSize"])
                if entry.get("badCrc"):
                    bad_crc.add(name)
    data = bytearray(buf.getvalue())
    if lies or bad_crc:
        patch_headers(data, lies, bad_crc)
    return bytes(data)


def patch_headers(data, lies, bad_crc):
    # Rewrites sizes and checksums in the local and central headers of the named entries.
    pos = 0
    while True:
        pos = data.find(b"PK\x01\x02", pos)
        if pos < 0:
            break
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
        local = struct.unpack_from("<I", data, pos + 42)[0]
        name = bytes(data[pos + 46:pos + 46 + name_len]).decode()
        if name in lies:
            struct.pack_into("<I", data, pos + 24, lies[name])
            struct.pack_into("<I", data, local + 22, lies[name])
        if name in bad_crc:
            crc = struct.unpack_from("<I", data, pos + 16)[0] ^ 0x5A5A5A5A
            struct.pack_into("<I", data, pos + 16, crc)
            struct.pack_into("<I", data, local + 14, crc)
        pos += 46 + name_len + extra_len + comment_len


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
        localserver.append_log(self.server, {
            "method": self.command,
            "path": parts.path,
            "query": parts.query,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        })
        rule = self.find_rule(parts.path)
        self.answer(parts.path, rule)

    def find_rule(self, path):
        rules = localserver.read_rules(self.server)
        lang = (self.headers.get("Accept-Language") or "").split(";")[0].split(",")[0].strip()
        return rules.get(path + "@" + lang, rules.get(path))

    def answer(self, path, rule):
        if rule is None:
            local = os.path.join(self.server.root, path.lstrip("/"))
            if os.path.isfile(local):
                rule = {"file": path.lstrip("/")}
            else:
                rule = {"status": 204}
        status = int(rule.get("status", 200))
        content_type = rule.get("contentType", "application/octet-stream")
        payload, encoding = None, None
        if "json" in rule:
            payload = json.dumps(rule["json"]).encode()
            content_type = "application/json"
            if "gzip" in (self.headers.get("Accept-Encoding") or ""):
                payload = gzip.compress(payload, mtime=0)
                encoding = "gzip"
        elif "zip" in rule:
            payload = build_zip(rule["zip"])
            content_type = "application/zip"
        elif "file" in rule:
            with open(os.path.join(self.server.root, rule["file"]), "rb") as f:
                payload = f.read()
        localserver.send(self, rule, status, payload, content_type, encoding)


def main():
    ap = localserver.arguments(__doc__, rules_required=True, log_required=True)
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    return localserver.serve(args, Handler, root=args.root)


if __name__ == "__main__":
    sys.exit(main())
