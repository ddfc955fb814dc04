#!/usr/bin/env python3
"""A small HTTPS server on loopback for the Windows tests of the HTTPS GET and the updater.

  https_server.py --state DIR --ready FILE [--root DIR] [--port N] [--key FILE] [--idle S]
                  [--life S] [--site FILE] [--rate PATH=BYTES]...

Under --state it keeps, made once with openssl under a lock, a test CA (ca.pem, ca.der) and a
certificate for DNS:localhost signed by it, and a minisign key pair (update.pub, update.key).
It listens on 127.0.0.1 at --port (a free port when 0 or absent) and writes {"port": N} to
--ready once it serves, or {"error": TEXT} when it cannot listen. --key names another
minisign secret key for /sign (its public key beside it with the extension ".pub"). It ends
by itself on GET /quit, after --idle seconds without a request, or after --life seconds.
--site names a models-site.json whose "serve" maps request paths to files beside it; --rate
sends the file at that request path at most BYTES a second.

Paths (n, send, sleep are numbers in the query):
  /bytes?n=       n bytes, byte i = i % 251; honours "Range: bytes=a-b" / "a-" with 206
                  unless &whole=1 (then 200 with everything); &always206=1 answers 206 always
  /status/CODE    that status with a short body
  /short?n=&send= announces n bytes, sends `send` of them and closes the connection
  /stall?n=&send=&sleep=  announces n bytes, sends `send`, then waits `sleep` seconds
  /headers        the request's User-Agent and Range headers as JSON ({"range": null} if none),
                  with 206 padded to the range's length when a range came
  /seen           the paths of the requests before this one, as a JSON list
  /requests       the same as {"path", "range"} objects (range: the Range header or null)
  /redirect?to=T[&code=C][&hops=N]  answers C (302) with Location T, a path or a whole
                  address; with N > 1 the Location is this redirect again with N - 1 hops
  /sign?name=X[&legacy=1]  signs --root/X with the minisign key (X.minisig beside it)
  /pubkey         the minisign public key's base64 line
  /quit           ends the server
  anything else   the file served at that path (--site) or of that name under --root, or
                  404. "Range: bytes=a-b" / "a-" is answered with 206 and those bytes (416 when a
                  lies past the end) unless &whole=1 (then 200 with everything); &cut=N
                  announces the answer's length but ends the connection after N bytes;
                  &rate=B sends at most B bytes a second
"""
import argparse
import fcntl
import http.server
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse


def run(*args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ensure_material(state):
    os.makedirs(state, exist_ok=True)
    with open(os.path.join(state, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(state, "done")):
            # RSA, not ECDSA: Wine refuses an ECDSA signature whose r or s is shorter than the
            # curve (one certificate in a hundred or so), and the HTTPS tests then all fail.
            run("openssl", "req", "-x509", "-newkey", "rsa:2048",
                "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3650",
                "-subj", "/CN=Tessivo Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=state)
            run("openssl", "x509", "-in", "ca.pem", "-outform", "DER", "-out", "ca.der", cwd=state)
            run("openssl", "req", "-newkey", "rsa:2048", "-nodes",
                "-keyout", "localhost.key", "-out", "localhost.csr", "-subj", "/CN=localhost",
                cwd=state)
            with open(os.path.join(state, "ext.cnf"), "w") as ext:
                ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n"
                          "basicConstraints=CA:FALSE\n")
            run("openssl", "x509", "-req", "-in", "localhost.csr", "-CA", "ca.pem", "-CAkey",
                "ca.key", "-CAcreateserial", "-out", "localhost.pem", "-days", "3650",
                "-extfile", "ext.cnf", cwd=state)
            run("minisign", "-G", "-W", "-f", "-p", "update.pub", "-s", "update.key", cwd=state)
            open(os.path.join(state, "done"), "w").close()


def secret_key(options):
    return options.key or os.path.join(options.state, "update.key")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, options):
        super().__init__(("127.0.0.1", options.port), Handler)
        self.options = options
        self.seen = []
        self.requests = []
        self.served = {}
        self.rates = {}
        if options.site:
            with open(options.site) as site:
                beside = os.path.dirname(os.path.abspath(options.site))
                for path, name in json.load(site)["serve"].items():
                    self.served[path] = os.path.join(beside, name)
        for rule in options.rate:
            path, _, rate = rule.rpartition("=")
            self.rates[path] = int(rate)
        self.count_lock = threading.Lock()
        self.last_request = time.monotonic()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self, status, data, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        server = self.server
        server.last_request = time.monotonic()
        url = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        number = lambda name, default=0: int(query.get(name, default))
        with server.count_lock:
            before = list(server.seen)
            asked = list(server.requests)
            if url.path not in ("/seen", "/requests"):
                server.seen.append(self.path)
                server.requests.append({"path": self.path, "range": self.headers.get("Range")})
        root = server.options.root
        if url.path == "/bytes":
            data = bytes(i % 251 for i in range(number("n")))
            match = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
            if match and not query.get("whole"):
                first = int(match.group(1))
                last = int(match.group(2)) if match.group(2) else len(data) - 1
                part = data[first:last + 1]
                self.body(206, part, [("Content-Range", f"bytes {first}-{last}/{len(data)}")])
            elif query.get("always206"):
                self.body(206, data, [("Content-Range", f"bytes 0-{len(data) - 1}/{len(data)}")])
            else:
                self.body(200, data)
        elif url.path.startswith("/status/"):
            self.body(int(url.path[8:]), b"status page")
        elif url.path in ("/short", "/stall"):
            self.send_response(200)
            self.send_header("Content-Length", str(number("n")))
            self.end_headers()
            self.wfile.write(bytes(i % 251 for i in range(number("send"))))
            self.wfile.flush()
            if url.path == "/stall":
                time.sleep(number("sleep", 30))
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif url.path == "/headers":
            seen = {"agent": self.headers.get("User-Agent"), "range": self.headers.get("Range")}
            data = json.dumps(seen).encode()
            match = re.fullmatch(r"bytes=(\d+)-(\d*)", seen["range"] or "")
            if match:  # a 206 as long as the range, so that the whole text arrives
                if match.group(2):
                    data = data.ljust(int(match.group(2)) - int(match.group(1)) + 1)
                self.body(206, data)
            else:
                self.body(200, data)
        elif url.path == "/seen":
            self.body(200, json.dumps(before).encode())
        elif url.path == "/requests":
            self.body(200, json.dumps(asked).encode())
        elif url.path == "/redirect":
            location = query["to"]
            if number("hops", 1) > 1:
                location = "/redirect?" + urllib.parse.urlencode(
                    {"to": query["to"], "code": number("code", 302), "hops": number("hops") - 1})
            self.body(number("code", 302), b"moved", [("Location", location)])
        elif url.path == "/sign":
            legacy = ["-l"] if query.get("legacy") else []
            run("minisign", "-S", *legacy, "-s", secret_key(server.options),
                "-m", os.path.join(root, query["name"]), cwd=root)
            self.body(200, b"signed")
        elif url.path == "/pubkey":
            with open(os.path.splitext(secret_key(server.options))[0] + ".pub") as pub:
                self.body(200, pub.read().splitlines()[1].encode())
        elif url.path == "/quit":
            self.body(200, b"bye")
            threading.Thread(target=server.shutdown, daemon=True).start()
        elif url.path in server.served:
            self.send_file(server.served[url.path], url.path, query)
        else:
            path = os.path.normpath(os.path.join(root or "/nonexistent", url.path.lstrip("/")))
            if root and path.startswith(os.path.normpath(root) + os.sep) and os.path.isfile(path):
                self.send_file(path, url.path, query)
            else:
                self.body(404, b"not found")

    def send_file(self, path, request_path, query):
        with open(path, "rb") as f:
            data = f.read()
        status, headers = 200, []
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if match and not query.get("whole"):
            first = int(match.group(1))
            last = min(int(match.group(2)) if match.group(2) else len(data) - 1, len(data) - 1)
            if first >= len(data):
                self.body(416, b"", [("Content-Range", f"bytes */{len(data)}")])
                return
            headers.append(("Content-Range", f"bytes {first}-{last}/{len(data)}"))
            status, data = 206, data[first:last + 1]
        cut = int(query["cut"]) if "cut" in query else None
        rate = int(query.get("rate", self.server.rates.get(request_path, 0)))
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if cut is not None:
            data = data[:cut]
        piece = 16384 if rate == 0 else max(1, min(16384, rate // 10))
        try:
            for start in range(0, len(data), piece):
                self.wfile.write(data[start:start + piece])
                if rate:
                    self.wfile.flush()
                    time.sleep(piece / rate)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True
            return
        if cut is not None:
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)


def report(path, content):
    temporary = path + ".tmp"
    with open(temporary, "w") as ready:
        json.dump(content, ready)
    os.replace(temporary, path)


def watchdog(server, idle, life):
    start = time.monotonic()
    while True:
        time.sleep(1)
        now = time.monotonic()
        if now - server.last_request > idle or now - start > life:
            server.shutdown()
            return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--root")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--key")
    parser.add_argument("--idle", type=float, default=120)
    parser.add_argument("--life", type=float, default=600)
    parser.add_argument("--site")
    parser.add_argument("--rate", action="append", default=[])
    options = parser.parse_args()
    ensure_material(options.state)
    try:
        server = Server(options)
    except OSError as error:
        report(options.ready, {"error": f"cannot listen at port {options.port}: {error}"})
        return 1
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(options.state, "localhost.pem"),
                            os.path.join(options.state, "localhost.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=watchdog, args=(server, options.idle, options.life), daemon=True).start()
    report(options.ready, {"port": server.server_address[1]})
    try:
        server.serve_forever()
    finally:
        server.server_close()
        try:
            os.remove(options.ready)
        except OSError:
            pass


if __name__ == "__main__":
    sys.exit(main())
