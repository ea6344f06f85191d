"""A loopback tile server for the map tests: python's http.server on 127.0.0.1, on the port
given as the second argument or an ephemeral one, serving the folder given as the first
argument. Prints "PORT <n>" once listening, then one line per request:
"<method> <path> <status> <user agent>", and "CUT <path>" when the client hung up on a body.

Paths below these folders are answered by the server itself, as a hostile tile server would:
  /endless/...  200, no length, a kilobyte every 50 ms for two minutes
  /huge/...     200, a length of 50 MiB and as many bytes, at 640 KiB/s
  /unsized/...  200, no length, 50 MiB at 640 KiB/s
  /garbage/...  200, 4 KiB that are no picture"""
import http.server
import sys
import threading
import time

log_lock = threading.Lock()
HUGE = 50 * 1024 * 1024


def log(line):
    with log_lock:
        print(line, flush=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        agent = self.headers.get("User-Agent", "")
        log(f"{self.command} {self.path} {int(code)} {agent}")

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        kind = self.path.split("/")[1] if self.path.count("/") > 1 else ""
        if kind not in ("endless", "huge", "unsized", "garbage"):
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Cache-Control", "max-age=3600")
        self.send_header("Last-Modified", self.date_time_string(0))
        if kind == "huge":
            self.send_header("Content-Length", str(HUGE))
        elif kind == "garbage":
            self.send_header("Content-Length", "4096")
        else:
            self.close_connection = True
        self.end_headers()
        try:
            if kind == "garbage":
                self.wfile.write(bytes((i * 7919) % 251 for i in range(4096)))
            elif kind == "endless":
                end = time.monotonic() + 120
                while time.monotonic() < end:
                    self.wfile.write(b"\0" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
            else:
                # 640 KiB/s: the whole body would take 80 s.
                chunk = b"\0" * 65536
                for _ in range(HUGE // len(chunk)):
                    self.wfile.write(chunk)
                    self.wfile.flush()
                    time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            log(f"CUT {self.path}")
            self.close_connection = True


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    handler = lambda *args, **kwargs: Handler(*args, directory=folder, **kwargs)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"PORT {server.server_address[1]}", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
