#!/usr/bin/env python3
"""A small HTTPS server for the store's fetch tests and benchmarks, on loopback only.

Routes (n is a byte count; the bytes are a fixed pattern, byte i being i * 31 + 7 modulo 256):
  /bytes/n            n bytes with a Content-Length
  /nolength/n         n bytes without a length, ended by closing the connection
  /status/code        an empty answer with that status
  /short/n            announces n bytes, sends half of them and closes 200 ms later
  /empty              a 200 answer with Content-Length 0
  /redirect/n         a 302 answer that points at https://objects.localhost/bytes/n
  /moved/code?to=L    an empty answer with that status and the Location L (the whole query after
                      "to=", percent-decoded once), so that a test can chain redirects of any kind
  /requests           the requests seen so far, one line each: the Host header, a tab, the request
                      line; a request for /requests itself is not recorded
  /drip/n/ms          n bytes with a length, in 1024-byte blocks with ms milliseconds between
  /dripnolength/n/ms  the same without a length
  /drop/n             chunked; sends n bytes, then 200 ms later breaks off inside a chunk with a reset
  /tone/ms            a WAV file: ms milliseconds of a 440 Hz tone, mono, 16-bit, 44.1 kHz
  /slowtone/ms/pause  the same WAV file, its first 1024 bytes, then the rest after pause milliseconds
Every other route accepts any query, which is ignored. Any host name gets the same routes.

  https-test-server.py --cert C --key K [--host 127.0.0.1] [--port 443] [--ready FILE]
"""

import argparse
import http.server
import io
import math
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import wave

PATTERN = bytes((i * 31 + 7) % 256 for i in range(1 << 20))


def pattern_bytes(start, count):
    """The pattern's bytes from position start, count of them (the pattern repeats every 256)."""
    offset = start % 256
    out = bytearray()
    while count > 0:
        block = PATTERN[offset:offset + count]
        out += block
        count -= len(block)
        offset = 0
    return bytes(out)


def tone_wav(milliseconds):
    """A WAV file of a 440 Hz tone at a quarter of full scale, mono, 16-bit, 44.1 kHz."""
    frames = 44100 * milliseconds // 1000
    samples = b"".join(struct.pack("<h", int(8191 * math.sin(2 * math.pi * 440 * i / 44100)))
                       for i in range(frames))
    out = io.BytesIO()
    with wave.open(out, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(44100)
        file.writeframes(samples)
    return out.getvalue()


SEEN = []
SEEN_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def send_pattern(self, count, block=1 << 20, pause=0.0):
        sent = 0
        while sent < count:
            size = min(block, count - sent)
            self.wfile.write(pattern_bytes(sent, size))
            sent += size
            if pause > 0 and sent < count:
                self.wfile.flush()
                time.sleep(pause)

    def head(self, status, length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        if length is None and not any(name == "Transfer-Encoding" for name, _ in extra):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()

    def do_GET(self):
        split = urllib.parse.urlsplit(self.path)
        parts = [p for p in split.path.split("/") if p]
        if parts != ["requests"]:
            with SEEN_LOCK:
                SEEN.append("%s\t%s" % (self.headers.get("Host", ""), self.requestline))
        try:
            self.route(parts, split.query)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def route(self, parts, query):
        name = parts[0] if parts else ""
        numbers = [int(p) for p in parts[1:] if p.isdigit()]

        if name == "bytes" and len(numbers) == 1:
            self.head(200, numbers[0])
            self.send_pattern(numbers[0])
        elif name == "nolength" and len(numbers) == 1:
            self.head(200)
            self.send_pattern(numbers[0])
        elif name == "status" and len(numbers) == 1:
            self.head(numbers[0], 0)
        elif name == "short" and len(numbers) == 1:
            self.head(200, numbers[0])
            self.send_pattern(numbers[0] // 2)
            self.wfile.flush()
            # The end comes after a pause, so that the client has its answer's head by then.
            time.sleep(0.2)
            self.close_connection = True
        elif name == "redirect" and len(numbers) == 1:
            self.head(302, 0, [("Location", "https://objects.localhost/bytes/%d" % numbers[0])])
        elif name == "moved" and len(numbers) == 1 and query.startswith("to="):
            self.head(numbers[0], 0, [("Location", urllib.parse.unquote(query[3:]))])
        elif name == "requests":
            with SEEN_LOCK:
                body = "".join(line + "\n" for line in SEEN).encode()
            self.head(200, len(body))
            self.wfile.write(body)
        elif name == "empty":
            self.head(200, 0)
        elif name == "drip" and len(numbers) == 2:
            self.head(200, numbers[0])
            self.send_pattern(numbers[0], 1024, numbers[1] / 1000.0)
        elif name == "dripnolength" and len(numbers) == 2:
            self.head(200)
            self.send_pattern(numbers[0], 1024, numbers[1] / 1000.0)
        elif name == "drop" and len(numbers) == 1:
            self.head(200, extra=[("Transfer-Encoding", "chunked")])
            body = pattern_bytes(0, numbers[0])
            self.wfile.write(b"%x\r\n" % (len(body) * 2) + body)
            self.wfile.flush()
            time.sleep(0.2)
            # A reset instead of an orderly close: the client sees a broken transfer.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
        elif name == "tone" and len(numbers) == 1:
            body = tone_wav(numbers[0])
            self.head(200, len(body))
            self.wfile.write(body)
        elif name == "slowtone" and len(numbers) == 2:
            body = tone_wav(numbers[0])
            self.head(200, len(body))
            self.wfile.write(body[:1024])
            self.wfile.flush()
            time.sleep(numbers[1] / 1000.0)
            self.wfile.write(body[1024:])
        else:
            self.head(404, 0)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=443)
    parser.add_argument("--ready")
    args = parser.parse_args()

    if args.host not in ("127.0.0.1", "::1", "localhost"):
        sys.exit("the test server listens on loopback only")

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server((args.host, args.port), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    if args.ready:
        with open(args.ready, "w") as ready:
            ready.write("ready\n")

    server.serve_forever()


if __name__ == "__main__":
    main()
