#!/usr/bin/env python3
"""Event streams through the real framework: a native source on a worker thread emits events at a
fixed rate to a page that listens with one or many listeners. Reported per scenario: events lost,
delivery latency p50/p99 (source send → the page's callback; the page is cross-origin isolated so
its clock has 20 µs resolution) at the first and the last listener, and the process tree's PSS at
the start and end of the stream. It measures; it asserts nothing about time.

With --timeline, one stream of 1 listener at 1000/s is run instead, and each process's (shell,
web, network) anonymous memory and PSS are sampled every second during the stream and for
--after seconds once the source is done: a bounded sawtooth (collections) and growth look alike
at the start and end of a stream, and unlike over time. --also runs the same streams with other
builds of the program, alternating, so that a change is compared in the same conditions.

usage: event_stream_bench.py --program <kestrin-bench-events> [--seconds S]
                             [--timeline [--after S]] [--also NAME=<program>]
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
from soak_bench import anonymous_mb, pss_mb, tree  # noqa: E402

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


def kind_of(pid):
    try:
        name = Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return None
    if name.startswith("WebKitWebProc"):
        return "web"
    if name.startswith("WebKitNetwork"):
        return "network"
    return None


def by_process(root):
    """Anonymous memory and PSS in MB of the shell's process and, summed by kind, of its web and
    network processes."""
    kinds = {"shell": [root]}
    for pid in tree(root)[1:]:
        kind = kind_of(pid)
        if kind:
            kinds.setdefault(kind, []).append(pid)
    return {kind: (anonymous_mb(pids), pss_mb(pids)) for kind, pids in kinds.items()}


def timeline(desktop, server, program, seconds, after, pad=64, per_second=1000):
    """One listener, `per_second` events for `seconds`; samples every second until `after`
    seconds past the source's last event. Returns the samples and the delivery figures."""
    count = int(per_second * seconds)
    server.reset({"listeners": 1, "count": count})
    proc = subprocess.Popen([program], env=dict(desktop.env), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True, text=True)
    samples = []  # (seconds since the stream started, phase, {kind: (anon, pss)})
    try:
        if not server.ready.wait(60):
            raise RuntimeError("the page did not get ready")
        time.sleep(1.0)
        start = time.monotonic()
        samples.append((0.0, "before", by_process(proc.pid)))
        proc.stdin.write(f"stream {count} {per_second} {pad}\n")
        proc.stdin.flush()
        done = threading.Event()

        def wait_done():
            line = proc.stdout.readline().strip()
            assert line == "done", line
            done.set()

        threading.Thread(target=wait_done, daemon=True).start()
        ended = None
        while True:
            time.sleep(1.0)
            now = time.monotonic() - start
            if ended is None and done.is_set():
                ended = now
                server.finished = True
            samples.append((now, "stream" if ended is None else "after", by_process(proc.pid)))
            if ended is not None and now - ended >= after:
                break
        results = server.wait_result(1, timeout=120)
    finally:
        os.killpg(proc.pid, 15)
        proc.wait(timeout=10)
    first = [v for v in results["first"] if v > 0]
    return samples, {"lost": count - sum(results["counts"]), "p50": percentile(first, 50) / 1000,
                     "p99": percentile(first, 99) / 1000, "count": count}


def summary(samples, kind, index):
    """before, max and min during the stream, and the last sample after it, for one figure."""
    during = [s[2].get(kind, (0, 0))[index] for s in samples if s[1] == "stream"] or [0]
    after = [s[2].get(kind, (0, 0))[index] for s in samples if s[1] == "after"] or [0]
    return samples[0][2].get(kind, (0, 0))[index], min(during), max(during), after[-1]


def print_timeline(name, samples, figures):
    print(f"## {name}: {figures['count']} events, lost {figures['lost']}, "
          f"p50 {figures['p50']:.2f} ms, p99 {figures['p99']:.2f} ms")
    print("t(s)  phase   " + "  ".join(f"{k + ' anon/pss':>20}" for k in ("shell", "web", "network")))
    for at, phase, kinds in samples:
        cells = "  ".join(f"{kinds.get(k, (0, 0))[0]:9.1f}/{kinds.get(k, (0, 0))[1]:<9.1f}" + " "
                          for k in ("shell", "web", "network"))
        print(f"{at:5.0f} {phase:7} {cells}")
    for kind in ("shell", "web", "network"):
        b, lo, hi, end = summary(samples, kind, 0)
        print(f"  {kind} anonymous MB: before {b:.1f}, during {lo:.1f}..{hi:.1f}, after {end:.1f}")
    sys.stdout.flush()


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
    parser.add_argument("--timeline", action="store_true", help="sample each process every second")
    parser.add_argument("--after", type=float, default=30, help="seconds sampled after a timeline's stream")
    parser.add_argument("--rounds", type=int, default=1, help="alternating rounds over the programs")
    parser.add_argument("--streams", default="1,100,big",
                        help="which streams: 1 (one listener at 1000/s), 100 (100 listeners), big (1 MB payloads)")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM",
                        help="another build of the program to run in the same rounds")
    args = parser.parse_args()
    programs = [("program", args.program)] + [tuple(item.partition("=")[::2]) for item in args.also]
    desktop = Desktop(window_manager=False)
    server = Server()
    rows = []
    try:
        for _ in range(args.rounds):
            for name, program in programs:
                if args.timeline:
                    print_timeline(name, *timeline(desktop, server, program, args.seconds, args.after))
                    continue
                streams = {"1": (1, 1000, args.seconds, 64), "100": (100, 100, args.seconds / 3, 64),
                           "big": (1, 10, 5, 1 << 20)}
                for listeners, rate, seconds, pad in (streams[name] for name in args.streams.split(",")):
                    row = scenario(desktop, server, program, listeners, rate, seconds, pad)
                    row["program"] = name
                    rows.append(row)
                    print(json.dumps(row), flush=True)
    finally:
        server.close()
        desktop.close()
    if args.timeline:
        return
    print()
    print("| program | stream | events | lost | latency p50 / p99, first listener | last listener | PSS start → peak → end |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for r in rows:
        pad = f"{r['pad'] // 1024} KB" if r["pad"] >= 1024 else f"{r['pad']} B"
        print(f"| {r['program']} | {r['listeners']} listener(s), {r['rate']}/s for {r['seconds']:.0f} s, {pad} payload | {r['count']} | "
              f"{r['lost']} | {r['first_p50']:.2f} / {r['first_p99']:.2f} ms | {r['last_p50']:.2f} / {r['last_p99']:.2f} ms | "
              f"{r['pss_start']:.0f} → {r['pss_peak']:.0f} → {r['pss_end']:.0f} MB |")


if __name__ == "__main__":
    main()
