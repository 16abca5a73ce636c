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
                 entry has been read), "repeat" (copies, "{i}" in name/data numbered)
    file         a file under --root to send
    redirect     answers 302 to this address
    stall        sends the headers and part of the body ("sendBytes"), then nothing more
    cut          sends the headers and half the body, then closes the connection
    endless      sends zeros until the client goes away (no Content-Length unless given)
    contentLength  the Content-Length to announce instead of the body's own
    gzipZeros    a body of this many zero bytes, gzip-encoded whatever the request accepts
    delayMs      waits this long before answering
"""
import argparse
import gzip
import io
import json
import os
import struct
import sys
import threading
import time
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

LOG_LOCK = threading.Lock()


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


def gzip_zeros(size):
    out = io.BytesIO()
    with gzip.GzipFile(fileobj=out, mode="wb", mtime=0) as z:
        block = bytes(1024 * 1024)
        while size > 0:
            z.write(block[: min(size, len(block))])
            size -= len(block)
    return out.getvalue()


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
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        record = {
            "method": self.command,
            "path": parts.path,
            "query": parts.query,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }
        with LOG_LOCK:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(record) + "\n")
                f.flush()
        rule = self.find_rule(parts.path)
        self.answer(parts.path, rule)

    def find_rule(self, path):
        try:
            with open(self.server.rules_path, encoding="utf-8") as f:
                rules = json.load(f)
        except (OSError, ValueError):
            rules = {}
        lang = (self.headers.get("Accept-Language") or "").split(";")[0].split(",")[0].strip()
        return rules.get(path + "@" + lang, rules.get(path))

    def answer(self, path, rule):
        if rule is None:
            local = os.path.join(self.server.root, path.lstrip("/"))
            if os.path.isfile(local):
                rule = {"file": path.lstrip("/")}
            else:
                rule = {"status": 204}
        if "delayMs" in rule:
            time.sleep(int(rule["delayMs"]) / 1000.0)
        if "redirect" in rule:
            self.send_response(302)
            self.send_header("Location", rule["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        status = int(rule.get("status", 200))
        content_type = rule.get("contentType", "application/octet-stream")
        encoding = None
        if "json" in rule:
            payload = json.dumps(rule["json"]).encode()
            content_type = "application/json"
            if "gzip" in (self.headers.get("Accept-Encoding") or ""):
                payload = gzip.compress(payload, mtime=0)
                encoding = "gzip"
        elif "zip" in rule:
            payload = build_zip(rule["zip"])
            content_type = "application/zip"
        elif "gzipZeros" in rule:
            payload = gzip_zeros(int(rule["gzipZeros"]))
            encoding = "gzip"
        elif "file" in rule:
            with open(os.path.join(self.server.root, rule["file"]), "rb") as f:
                payload = f.read()
        else:
            payload = rule.get("body", "").encode()
            content_type = rule.get("contentType", "text/plain")
        self.send_response(status)
        if status in (204, 304):
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_header("Content-Type", content_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if rule.get("endless"):
            if "contentLength" in rule:
                self.send_header("Content-Length", str(int(rule["contentLength"])))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            block = bytes(64 * 1024)
            try:
                while not self.server.stopping:
                    self.wfile.write(block)
            except OSError:
                pass
            return
        self.send_header("Content-Length", str(int(rule.get("contentLength", len(payload)))))
        self.end_headers()
        if rule.get("stall"):
            self.wfile.write(payload[: int(rule.get("sendBytes", len(payload) // 2))])
            self.wfile.flush()
            while not self.server.stopping:
                time.sleep(0.05)
            return
        if rule.get("cut"):
            self.wfile.write(payload[: len(payload) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(payload)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--rules", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.root = args.root
    server.rules_path = args.rules
    server.log_path = args.log
    server.stopping = False
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping = True


if __name__ == "__main__":
    sys.exit(main())
