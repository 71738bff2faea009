#!/usr/bin/env python3
"""Memory of a shell build after a long session of a site's navigations, and what its caches save.

The site has STEPS report pages, each with IMAGES images of its own (1024x1024, cacheable for an
hour). The main window walks through every page twice (the second pass revisits the first pass's
pages, as a user returning to earlier cases does); the quick panel loads its own page. After the
walk, and 5 s of rest, it prints per process the private dirty (anonymous) memory and PSS, and how
many of the second pass's images the server had to send again (a cache miss costs the site a
request and its bytes).

Programs are NAME=COMMAND (split on spaces), shells built for http://127.0.0.1:PORT/; they run
alternating, ROUNDS times each, in the start-up benchmark's conditions. Run inside a network
namespace of your own. Measures only; asserts nothing.
"""

import argparse
import http.server
import statistics
import struct
import sys
import threading
import time
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "startup"))
import startup_bench as sb  # noqa: E402
from process_memory import memory_by_role  # noqa: E402

SIDE = 1024


def png(seed):
    """A SIDE x SIDE RGB image of one colour per seed: small on the wire, SIDE*SIDE*4 bytes decoded."""
    row = b"\x00" + bytes(((seed * 37) % 256, (seed * 91) % 256, (seed * 53) % 256)) * SIDE
    raw = zlib.compress(row * SIDE, 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def page(n, steps, images):
    last = 2 * steps - 1
    imgs = "".join(f'<img width="256" height="256" src="/img/{n % steps}-{k}.png">' for k in range(images))
    return f"""<!doctype html><html><head><meta charset="utf-8"><title>Case {n}</title></head>
<body><h1>Case {n % steps}</h1>{imgs}<p>{"Report text. " * 200}</p>
<script>
addEventListener("load", () => {{
  const report = (page) => fetch("/report", {{method: "POST", body: JSON.stringify({{page, t: Date.now()}})}});
  if ({n} >= {last}) report("done"); else setTimeout(() => {{ location.href = "/p/{n + 1}"; }}, 150);
}});
</script></body></html>"""


QUICK = """<!doctype html><html><head><meta charset="utf-8"><title>Quick</title></head><body>
<input placeholder="Ask"><script>addEventListener("load", () =>
fetch("/report", {method: "POST", body: JSON.stringify({page: "quick", t: Date.now()})}));</script></body></html>"""


class Site:
    def __init__(self, steps, images):
        self.steps, self.images = steps, images
        self.lock = threading.Lock()
        self.image_gets = {}
        self.blobs = {}

    def reset(self):
        with self.lock:
            self.image_gets = {}


def serve(port, site, reports):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def reply(self, body, kind, cache):
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", cache)
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = self.path.split("?")[0]
            if path.startswith("/img/"):
                name = path[5:-4]
                with site.lock:
                    site.image_gets[name] = site.image_gets.get(name, 0) + 1
                    blob = site.blobs.get(name)
                    if blob is None:
                        step, k = (int(x) for x in name.split("-"))
                        blob = site.blobs[name] = png(step * site.images + k)
                self.reply(blob, "image/png", "max-age=3600")
            elif path.rstrip("/").endswith("quick"):
                self.reply(QUICK.encode(), "text/html; charset=utf-8", "no-store")
            else:
                n = int(path[3:]) if path.startswith("/p/") else 0
                self.reply(page(n, site.steps, site.images).encode(), "text/html; charset=utf-8", "no-store")

        def do_POST(self):
            sb.take_report(self, reports)

    return sb.start_server(port, Handler)


def run_once(command, site, reports, timeout):
    reports.reset()
    site.reset()
    with sb.running(command) as process:
        if reports.wait_for(["done", "quick"], timeout) is None:
            raise RuntimeError(f"{command[0]}: the walk did not finish in {timeout:.0f} s")
        time.sleep(5)
        seen = sb.tree(process.pid)
        result = memory_by_role(seen)
        with site.lock:
            refetched = sum(max(0, n - 1) for n in site.image_gets.values())
        return result, refetched


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", nargs="+", help="NAME=COMMAND")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--steps", type=int, default=20)
    parser.add_argument("--images", type=int, default=4)
    parser.add_argument("--port", type=int, default=5191)
    args = parser.parse_args()
    programs = [(item.partition("=")[0], item.partition("=")[2].split()) for item in args.program]
    site = Site(args.steps, args.images)
    reports = sb.Reports()
    server = serve(args.port, site, reports)
    results = {name: [] for name, _ in programs}
    try:
        for round_no in range(args.rounds):
            order = programs if round_no % 2 == 0 else programs[::-1]
            for name, command in order:
                result, refetched = run_once(command, site, reports, 30.0 + args.steps * 3.0)
                results[name].append((result, refetched))
                line = "  ".join(f"{r}: PSS {e.get('Pss', 0):6.1f} anon {e.get('Private_Dirty', 0):6.1f}"
                                 for r, e in sorted(result.items()))
                print(f"round {round_no + 1} {name:>10}: {line}  images sent again {refetched}", flush=True)
    finally:
        server.shutdown()
    print(f"\nmedians of {args.rounds} rounds after {2 * args.steps} navigations "
          f"({args.steps * args.images} images of {SIDE}x{SIDE}), MB")
    for name, _ in programs:
        rows = results[name]
        roles = sorted({r for res, _ in rows for r in res})
        parts = []
        for r in roles:
            anon = statistics.median([res.get(r, {}).get("Private_Dirty", 0.0) for res, _ in rows])
            parts.append(f"{r} anon {anon:6.1f}")
        tree_anon = statistics.median([sum(e.get("Private_Dirty", 0.0) for e in res.values()) for res, _ in rows])
        tree_pss = statistics.median([sum(e.get("Pss", 0.0) for e in res.values()) for res, _ in rows])
        again = statistics.median([n for _, n in rows])
        print(f"{name:>10}: " + "  ".join(parts) + f"  tree anon {tree_anon:6.1f}  tree PSS {tree_pss:6.1f}"
              f"  images sent again {again:.0f} of {args.steps * args.images}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
