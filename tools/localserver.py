"""What our local servers share: the command line, the ready line, the serve loop, the
rules file, the request log and the answers a hostile server can give.

A server builds its parser with arguments(), adds its own options, and hands the parsed
arguments to serve(), which listens on 127.0.0.1 (port 0 takes a free one), prints
"PORT <n>" once it listens and serves until it is stopped. The server object carries
args, rules_path, log_path and stopping (set once the loop ends, so endless answers stop).

send() writes an answer, honest or hostile, by these rule keys (any server, any path):
    delayMs / delay  waits this long (milliseconds / seconds) before answering
    drop             closes the connection without an answer
    redirect         answers 302 (or "redirectStatus") to this address
    contentLength    the Content-Length to announce instead of the body's own
    endless          sends zeros until the client goes away (no Content-Length unless given)
    stall            sends the headers and part of the body ("sendBytes"), then nothing more
    cut              sends the headers and half the body (or "sendBytes"), then closes
    drip             sends the body "dripBytes" bytes (default 1) every "dripMs" (default
                     100), endlessly past its end when drip is "endless"
    gzipZeros        a body of this many zero bytes, gzip-encoded whatever the request accepts
    body             a text body where a server takes one; contentType sets its type
                     (default text/plain): {"body": "{\\"a\\": [", "contentType":
                     "application/json"} is invalid JSON
"""
import argparse
import gzip
import io
import json
import threading
import time
from http.server import ThreadingHTTPServer

LOG_LOCK = threading.Lock()
BLOCK = bytes(64 * 1024)


def arguments(doc, rules_required=False, log_required=False):
    p = argparse.ArgumentParser(description=(doc or "").strip().splitlines()[0] if doc else None)
    p.add_argument("--rules", required=rules_required)
    p.add_argument("--log", required=log_required)
    p.add_argument("--port", type=int, default=0)
    return p


def make_server(args, handler, server_class=ThreadingHTTPServer, **attributes):
    server = server_class(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    server.args = args
    server.rules_path = args.rules
    server.log_path = args.log
    server.stopping = False
    for name, value in attributes.items():
        setattr(server, name, value)
    return server


def start_in_background(args, handler, **attributes):
    """The server of serve(), listening on its own thread; returns it (server_address
    holds its port). Used to run several servers in one process."""
    server = make_server(args, handler, **attributes)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def serve(args, handler, server_class=ThreadingHTTPServer, **attributes):
    server = make_server(args, handler, server_class, **attributes)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping = True
    return 0


def read_json(path, default):
    if not path:
        return default
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return default


def read_rules(server):
    rules = read_json(server.rules_path, {})
    return rules if isinstance(rules, dict) else {}


def append_log(server, entry):
    if not server.log_path:
        return
    with LOG_LOCK, open(server.log_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


def read_body(handler):
    length = int(handler.headers.get("Content-Length") or 0)
    return handler.rfile.read(length) if length else b""


def gzip_zeros(size):
    out = io.BytesIO()
    with gzip.GzipFile(fileobj=out, mode="wb", mtime=0) as z:
        block = bytes(1024 * 1024)
        while size > 0:
            z.write(block[: min(size, len(block))])
            size -= len(block)
    return out.getvalue()


def wait(rule):
    if rule.get("delayMs"):
        time.sleep(int(rule["delayMs"]) / 1000.0)
    if rule.get("delay"):
        time.sleep(float(rule["delay"]))


def send(handler, rule, status, payload=b"", content_type="application/octet-stream", encoding=None):
    """Answers by the rule's hostile keys, else with status and payload (None: the rule's
    "body"); "gzipZeros" replaces the payload. Returns False when the client went away."""
    try:
        _send(handler, rule, status, payload, content_type, encoding)
        return True
    except (BrokenPipeError, ConnectionResetError):
        handler.close_connection = True
        return False


def _send(h, rule, status, payload, content_type, encoding):
    wait(rule)
    if rule.get("drop"):
        h.close_connection = True
        h.connection.close()
        return
    if "redirect" in rule:
        h.send_response(int(rule.get("redirectStatus", 302)))
        h.send_header("Location", rule["redirect"])
        h.send_header("Content-Length", "0")
        h.end_headers()
        return
    if "gzipZeros" in rule:
        payload, encoding = gzip_zeros(int(rule["gzipZeros"])), "gzip"
    elif payload is None:
        payload = rule.get("body", "").encode()
        content_type = rule.get("contentType", "text/plain")
    h.send_response(status)
    if status in (204, 304):
        h.send_header("Content-Length", "0")
        h.end_headers()
        return
    h.send_header("Content-Type", content_type)
    if encoding:
        h.send_header("Content-Encoding", encoding)
    endless = rule.get("endless") or rule.get("drip") == "endless"
    if endless:
        if "contentLength" in rule:
            h.send_header("Content-Length", str(int(rule["contentLength"])))
        h.send_header("Connection", "close")
        h.close_connection = True
    else:
        h.send_header("Content-Length", str(int(rule.get("contentLength", len(payload)))))
    h.end_headers()
    if rule.get("endless"):
        while not h.server.stopping:
            h.wfile.write(BLOCK)
        return
    if rule.get("drip"):
        step = max(1, int(rule.get("dripBytes", 1)))
        pause = int(rule.get("dripMs", 100)) / 1000.0
        sent = 0
        while not h.server.stopping and (endless or sent < len(payload)):
            chunk = payload[sent: sent + step] if sent < len(payload) else b" " * step
            h.wfile.write(chunk)
            h.wfile.flush()
            sent += len(chunk)
            time.sleep(pause)
        return
    if rule.get("stall"):
        h.wfile.write(payload[: int(rule.get("sendBytes", len(payload) // 2))])
        h.wfile.flush()
        while not h.server.stopping:
            time.sleep(0.05)
        return
    if rule.get("cut"):
        h.wfile.write(payload[: int(rule.get("sendBytes", len(payload) // 2))])
        h.wfile.flush()
        h.close_connection = True
        return
    h.wfile.write(payload)
