"""The benchmarks' page server on 127.0.0.1: one page at every address but /quick (an idle page
for the quick panel), JSON answers of the benchmark's own at given paths, and every POST to
/results collected in order. Pages are served cross-origin isolated, which gives their clock
20 µs resolution instead of 1 ms."""

import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class PageServer:
    def __init__(self, port, page, answers=None, posts=None):
        """`answers`: path -> function returning a JSON-able value (it may block, to hold the page
        back); `posts`: path -> function taking the posted body, for POSTs other than /results."""
        self.results = []
        self.done = threading.Condition()
        server = self
        answers = dict(answers or {})
        posts = dict(posts or {})

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def send(self, body, content_type="text/html; charset=utf-8", status=200):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                self.end_headers()
                try:
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the program went away while its page waited

            def do_GET(self):
                if self.path in answers:
                    return self.send(json.dumps(answers[self.path]()).encode(), "application/json")
                if self.path.startswith("/quick"):
                    return self.send(b"<!doctype html><title>quick</title>")
                return self.send(page)

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                if self.path in posts:
                    posts[self.path](body)
                else:
                    with server.done:
                        server.results.append(json.loads(body))
                        server.done.notify_all()
                self.send(b"{}", "application/json")

        class Server(ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A program ended at the end of its round drops its open connections: not a fault.
                if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
                    super().handle_error(request, client_address)

        self.httpd = Server(("127.0.0.1", port), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def wait_result(self, count, timeout=600):
        """The `count`-th result posted since the start."""
        with self.done:
            if not self.done.wait_for(lambda: len(self.results) >= count, timeout):
                raise RuntimeError("the page reported no result")
            return self.results[count - 1]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
