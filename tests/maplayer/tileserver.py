"""A loopback tile server for the map tests: python's http.server on 127.0.0.1, an ephemeral
port, serving the folder given as the first argument. Prints "PORT <n>" once listening, then
one line per request: "<method> <path> <status> <user agent>"."""
import http.server
import sys
import threading

log_lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        agent = self.headers.get("User-Agent", "")
        with log_lock:
            print(f"{self.command} {self.path} {int(code)} {agent}", flush=True)

    def log_message(self, format, *args):
        pass


def main():
    folder = sys.argv[1]
    handler = lambda *args, **kwargs: Handler(*args, directory=folder, **kwargs)
    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        print(f"PORT {server.server_address[1]}", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
