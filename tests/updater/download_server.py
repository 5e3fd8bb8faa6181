#!/usr/bin/env python3
"""Local HTTP and HTTPS server for the installer download tests.

Prints "<pid> <http port> <https port>" on its first line, then serves until
killed. Every path answers from its query:

  /file/<name>?size=N          N bytes of the pattern byte(i) = i % 251
      &seed=S                  the pattern byte(i) = (i + S) % 251 instead
      &nolength=1              no Content-Length: the body ends when the
                               connection closes
      &cut=M                   announce N bytes, send M, then close
      &chunk=K&delay_ms=D      send K bytes at a time, D ms apart
      &headers_delay_ms=D      wait D ms before the status line
      &hold=KEY&hold_at=M      after M bytes, send nothing more until
                               /release?hold=KEY
      &status=S                answer status S with a short text body
  /redirect?to=URL&code=C      redirect (default 302) to URL
  /requests                    how many requests were served so far
  /release?hold=KEY            lets the bodies held under KEY go on
"""
import argparse
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

served = 0
served_lock = threading.Lock()
holds = {}


def hold_of(key):
    with served_lock:
        return holds.setdefault(key, threading.Event())


def pattern(start, end, seed=0):
    return bytes((i + seed) % 251 for i in range(start, end))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        global served
        url = urllib.parse.urlsplit(self.path)
        q = {k: v[-1] for k, v in urllib.parse.parse_qs(url.query).items()}
        if url.path == "/requests":
            body = str(served).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if url.path == "/release":
            hold_of(q["hold"]).set()
            self.send_response(204)
            self.end_headers()
            return
        with served_lock:
            served += 1
        time.sleep(int(q.get("headers_delay_ms", "0")) / 1000)
        if url.path == "/redirect":
            self.send_response(int(q.get("code", "302")))
            self.send_header("Location", q["to"])
            self.send_header("Content-Length", "5")
            self.end_headers()
            self.wfile.write(b"moved")
            return
        if not url.path.startswith("/file/"):
            self.send_error(404)
            return
        if "status" in q:
            body = b"no such installer"
            self.send_response(int(q["status"]))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        size = int(q.get("size", "0"))
        send = int(q.get("cut", size))
        chunk = int(q.get("chunk", "65536"))
        delay = int(q.get("delay_ms", "0")) / 1000
        seed = int(q.get("seed", "0"))
        hold_at = int(q["hold_at"]) if "hold" in q else None
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if q.get("nolength") == "1":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        try:
            start = 0
            while start < send:
                if hold_at is not None and start >= hold_at:
                    hold_of(q["hold"]).wait(120)
                    hold_at = None
                end = min(send, start + chunk)
                if hold_at is not None and start < hold_at < end:
                    end = hold_at
                self.wfile.write(pattern(start, end, seed))
                self.wfile.flush()
                if delay and end < send:
                    time.sleep(delay)
                start = end
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        if send < size:
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args = parser.parse_args()
    plain = Server(("127.0.0.1", 0), Handler)
    tls = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    tls.socket = context.wrap_socket(tls.socket, server_side=True)
    for server in (plain, tls):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(os.getpid(), plain.server_address[1], tls.server_address[1], flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
