"""Serves demo/ (and the client library under /js/) on 127.0.0.1:5180 for the development shell."""

import argparse
import threading
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


class DemoHandler(SimpleHTTPRequestHandler):
    requested = set()
    requested_changed = threading.Condition()

    def __init__(self, *args, quiet=False, **kwargs):
        self.quiet = quiet
        super().__init__(*args, directory=str(ROOT / "demo"), **kwargs)

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if clean.startswith("/js/"):
            return str(ROOT / "js" / clean[len("/js/"):])
        if clean in ("/quick", "/quick/"):
            return str(ROOT / "demo" / "quick.html")
        return super().translate_path(path)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        with DemoHandler.requested_changed:
            DemoHandler.requested.add(self.path.split("?", 1)[0])
            DemoHandler.requested_changed.notify_all()
        if not self.quiet:
            super().log_message(fmt, *args)


SimpleHTTPRequestHandler.extensions_map.update({".js": "text/javascript", ".mjs": "text/javascript"})


def serve(port=5180, quiet=False):
    server = ThreadingHTTPServer(("127.0.0.1", port), partial(DemoHandler, quiet=quiet))
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=5180)
    args = parser.parse_args()
    server = serve(args.port)
    print(f"serving demo/ on http://127.0.0.1:{args.port}/")
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()
