#!/usr/bin/env python3
"""Page calls with big texts: arguments of 1 KB, 100 KB, 1 MB and 10 MB of JSON text (answered
with null), and answers of the same sizes, through the bridge in a program on the framework,
against a bare WebKit view whose script-message handler moves the same bytes and answers at
once. Both alternate under one Xvfb. Reported: time per call and per MB for each, their ratio
(the median of per-round ratios), and how far the UI process's peak resident memory rose above
its level before the calls (the largest payload sets it). It measures; it asserts nothing.

usage: payload_bench.py --program <kestrin-bench-events> --raw <raw_round_trip> [--rounds R]
"""

import argparse
import statistics
import sys
import threading
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))
from harness import Desktop  # noqa: E402

sys.path.insert(0, str(HERE.parent))
from page_server import PageServer  # noqa: E402

PORT = 5194  # the program is built for http://127.0.0.1:5194/
SIZES = [1 << 10, 100 << 10, 1 << 20, 10 << 20]
CALLS = {1 << 10: 200, 100 << 10: 50, 1 << 20: 10, 10 << 20: 3}


class Server(PageServer):
    """The page waits at /ready until the benchmark has noted the program's memory (go)."""

    def __init__(self):
        self.go = threading.Event()
        self.ready = threading.Event()
        config = {"sizes": SIZES, "calls": {str(k): v for k, v in CALLS.items()}}
        super().__init__(PORT, (HERE / "page.html").read_bytes(),
                         answers={"/config": lambda: config, "/ready": self._ready})

    def _ready(self):
        self.ready.set()
        self.go.wait(60)
        return {}


def status_kb(pid, key):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--raw", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    server = Server()
    desktop = Desktop(window_manager=False, session_bus=True)
    per_call = {}  # (mode, size, direction) -> [mean ms per round]
    peaks = {"raw": [], "bridge": []}
    try:
        for _ in range(args.rounds):
            for mode, argv in (("raw", [args.raw, f"http://127.0.0.1:{PORT}/", "echo"]), ("bridge", [args.program])):
                process = desktop.start(argv)
                try:
                    # The UI process's resident memory once its page is up, then its peak during the
                    # calls (writing 5 to clear_refs starts the peak afresh).
                    if not server.ready.wait(60):
                        raise RuntimeError(f"{mode}: the page did not load")
                    Path(f"/proc/{process.pid}/clear_refs").write_text("5")
                    before = status_kb(process.pid, "VmRSS")
                    server.ready.clear()
                    server.go.set()
                    result = server.wait_result(len(server.results) + 1)
                    peaks[mode].append((status_kb(process.pid, "VmHWM") - before) / 1024)
                finally:
                    process.stop()
                    server.go.clear()
                if "error" in result or result["mode"] != mode:
                    raise RuntimeError(f"unexpected result from {mode}: {result}")
                for r in result["results"]:
                    per_call.setdefault((mode, r["size"], r["direction"]), []).append(statistics.mean(r["times"]))
    finally:
        desktop.close()
        server.close()

    print(f"{args.rounds} alternating rounds; calls per size: " + ", ".join(f"{s >> 10} KB x{c}" for s, c in CALLS.items()))
    print("| payload | direction | raw per call | bridge per call | bridge per MB | ratio (median per round) |")
    print("|---|---|---:|---:|---:|---:|")
    for size in SIZES:
        for direction in ("args", "answer"):
            raw = per_call[("raw", size, direction)]
            bridge = per_call[("bridge", size, direction)]
            ratios = [b / r for b, r in zip(bridge, raw)]
            label = f"{size >> 20} MB" if size >= 1 << 20 else f"{size >> 10} KB"
            print(f"| {label} | {'arguments' if direction == 'args' else 'answer'} | {statistics.median(raw):.3f} ms | "
                  f"{statistics.median(bridge):.3f} ms | {statistics.median(bridge) / (size / (1 << 20)):.2f} ms | "
                  f"{statistics.median(ratios):.2f} |")
    print(f"peak resident memory of the UI process above its level at start (10 MB calls): "
          f"raw {statistics.median(peaks['raw']):.0f} MB, bridge {statistics.median(peaks['bridge']):.0f} MB")


if __name__ == "__main__":
    main()
