#!/usr/bin/env python3
"""Event streams through the real framework: a native source on a worker thread emits events at a
fixed rate to a page that listens with one or many listeners. Reported per scenario: events lost,
delivery latency p50/p99 (source send → the page's callback; the page is cross-origin isolated so
its clock has 20 µs resolution) at the first and the last listener, and the process tree's PSS at
the start and end of the stream. It measures; it asserts nothing about time.

usage: event_stream_bench.py --program <kestrin-bench-events> [--seconds S]
"""

import argparse
import json
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))
sys.path.insert(0, str(HERE.parents[1] / "bench" / "soak"))
from harness import Desktop  # noqa: E402
from soak_bench import pss_mb, tree  # noqa: E402

sys.path.insert(0, str(HERE.parent))
from page_server import PageServer  # noqa: E402

PORT = 5194  # the program is built for http://127.0.0.1:5194/


class Server(PageServer):
    def __init__(self):
        self.config = {}
        self.ready = threading.Event()
        self.finished = False  # the source has sent its last event
        super().__init__(PORT, (HERE / "page.html").read_bytes(),
                         answers={"/config": lambda: self.config, "/state": lambda: {"done": self.finished}},
                         posts={"/ready": lambda body: self.ready.set()})

    def reset(self, config):
        with self.done:
            self.config, self.finished = config, False
            self.results.clear()
        self.ready.clear()


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))] if ordered else float("nan")


def scenario(desktop, server, program, listeners, per_second, seconds, pad):
    count = int(per_second * seconds)
    server.reset({"listeners": listeners, "count": count})
    env = dict(desktop.env)
    proc = subprocess.Popen([program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True, text=True)
    try:
        if not server.ready.wait(60):
            raise RuntimeError("the page did not get ready")
        time.sleep(1.0)
        pss_start = pss_mb(tree(proc.pid))
        proc.stdin.write(f"stream {count} {per_second} {pad}\n")
        proc.stdin.flush()
        peak = pss_start
        stop_sampling = threading.Event()

        def sample():
            nonlocal peak
            while not stop_sampling.wait(1.0):
                peak = max(peak, pss_mb(tree(proc.pid)))

        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        line = proc.stdout.readline().strip()
        assert line == "done", line
        server.finished = True
        results = server.wait_result(1, timeout=120)
        stop_sampling.set()
        sampler.join()
        pss_end = pss_mb(tree(proc.pid))
    finally:
        os.killpg(proc.pid, 15)
        proc.wait(timeout=10)
    lost = listeners * count - sum(results["counts"])
    first = [v for v in results["first"] if v > 0]
    last = [v for v in results["last"] if v > 0]
    return {
        "listeners": listeners, "rate": per_second, "seconds": seconds, "pad": pad, "count": count,
        "lost": lost, "isolated": results["isolated"],
        "first_p50": percentile(first, 50) / 1000, "first_p99": percentile(first, 99) / 1000,
        "last_p50": percentile(last, 50) / 1000, "last_p99": percentile(last, 99) / 1000,
        "pss_start": pss_start, "pss_peak": peak, "pss_end": pss_end,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--seconds", type=float, default=30)
    args = parser.parse_args()
    desktop = Desktop(window_manager=False)
    server = Server()
    rows = []
    try:
        for listeners, rate, seconds, pad in ((1, 1000, args.seconds, 64), (100, 100, args.seconds / 3, 64),
                                              (1, 10, 5, 1 << 20)):
            row = scenario(desktop, server, args.program, listeners, rate, seconds, pad)
            rows.append(row)
            print(json.dumps(row), flush=True)
    finally:
        server.close()
        desktop.close()
    print()
    print("| stream | events | lost | latency p50 / p99, first listener | last listener | PSS start → peak → end |")
    print("|---|---:|---:|---:|---:|---:|")
    for r in rows:
        pad = f"{r['pad'] // 1024} KB" if r["pad"] >= 1024 else f"{r['pad']} B"
        print(f"| {r['listeners']} listener(s), {r['rate']}/s for {r['seconds']:.0f} s, {pad} payload | {r['count']} | "
              f"{r['lost']} | {r['first_p50']:.2f} / {r['first_p99']:.2f} ms | {r['last_p50']:.2f} / {r['last_p99']:.2f} ms | "
              f"{r['pss_start']:.0f} → {r['pss_peak']:.0f} → {r['pss_end']:.0f} MB |")


if __name__ == "__main__":
    main()
