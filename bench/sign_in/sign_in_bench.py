"""Sign-in relay latency through the real shell, and many sign-ins at once.

1. Latency: the main page starts a sign-in (plugin:oauth|start); a client plays the browser
   (the arrival request, then the page's callback with Full-Url); the page's listener notes when
   "oauth://url" arrives. Reported: start (page call → port), and browser arrival → event in the
   page, p50 and p99.
2. Burst: the page starts N listeners at once; the client captures each once; the page counts
   the events per port (each must see exactly one).

It measures; it asserts nothing about time.
"""

import argparse
import http.client
import json
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from harness import Desktop, Site  # noqa: E402

PORT = 5192

SETUP = """
window.signins = new Map();
const internals = window.__KESTRIN_INTERNALS__;
for (const name of ["oauth://url", "oauth://invalid-url"]) {
  const handler = internals.transformCallback((e) => {
    const at = performance.timeOrigin + performance.now();
    const port = Number(new URL(e.payload).port);
    const seen = window.signins.get(port) || [];
    seen.push(at);
    window.signins.set(port, seen);
  });
  await invoke("plugin:event|listen", { event: name, target: { kind: "Any" }, handler });
}
return true;
"""


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def browser(port, path="/cb?code=1&state=2"):
    """The arrival request and the page's callback, as a browser would make them."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    conn.request("GET", path)
    body = conn.getresponse().read()
    conn.close()
    assert b"/cb" in body, body[:200]
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    conn.request("GET", "/cb", headers={"Full-Url": f"http://127.0.0.1:{port}{path}"})
    try:
        conn.getresponse()
    except (http.client.RemoteDisconnected, ConnectionResetError):
        pass  # the callback is closed without an answer
    conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--shell", required=True)
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--burst", type=int, default=500)
    args = parser.parse_args()

    desktop = Desktop(window_manager=False)
    site = Site(PORT)
    shell = desktop.start([args.shell])
    try:
        site.wait_loaded("main")
        site.run_in("main", SETUP)
        starts, arrivals = [], []
        for _ in range(args.rounds):
            answer = site.run_in("main", """
              const t0 = performance.now();
              const port = await invoke("plugin:oauth|start", {});
              return [port, performance.now() - t0];
            """)["value"]
            port, start_ms = answer
            starts.append(start_ms)
            sent = time.time() * 1000
            browser(port)
            while True:
                seen = site.run_in("main", f"return window.signins.get({port}) || null")["value"]
                if seen:
                    arrivals.append(seen[0] - sent)
                    break
                time.sleep(0.005)

        ports = site.run_in("main", f"""
          return await Promise.all(Array.from({{length: {args.burst}}},
                                              () => invoke("plugin:oauth|start", {{}})));
        """, timeout=120)["value"]
        burst_started = time.time()
        for port in ports:
            browser(port, f"/cb?code={port}")
        counts = None
        deadline = time.time() + 60
        while time.time() < deadline:
            counts = site.run_in("main", f"""
              const ports = {json.dumps(ports)};
              return ports.map((p) => (window.signins.get(p) || []).length);
            """)["value"]
            if all(c >= 1 for c in counts):
                break
            time.sleep(0.1)
        burst_seconds = time.time() - burst_started

        print(f"sign-in relay through the shell, {args.rounds} rounds")
        print(f"  start (page call -> port):      p50 {statistics.median(starts):.3f} ms   p99 {percentile(starts, 99):.3f} ms")
        print(f"  browser arrival -> page event:  p50 {statistics.median(arrivals):.3f} ms   p99 {percentile(arrivals, 99):.3f} ms")
        distinct = len(set(ports))
        exactly_one = sum(1 for c in counts if c == 1)
        print(f"burst: {len(ports)} listeners started at once ({distinct} distinct ports), "
              f"{exactly_one} captured exactly once, {sum(1 for c in counts if c == 0)} without an event, "
              f"{sum(1 for c in counts if c > 1)} with more than one; captures took {burst_seconds:.2f} s")
    finally:
        shell.stop()
        site.close()
        desktop.close()


if __name__ == "__main__":
    main()
