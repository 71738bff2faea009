#!/usr/bin/env python3
"""Page-call round trip: N sequential calls of an application query (plugin:app|name) from a page
in the real shell, against the bare WebKit script-message round trip with an immediate reply, both
measured in the same run under one Xvfb, alternating between the two programs.

usage: bridge_bench.py --shell <kestrin-bench-bridge> --raw <raw_round_trip> [--calls N] [--rounds R]
                       [--also NAME=<another kestrin-bench-bridge, e.g. before a change>]
"""

import argparse
import statistics
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))
from harness import Desktop  # noqa: E402

sys.path.insert(0, str(HERE.parent))
from page_server import PageServer  # noqa: E402

PORT = 5190  # the bench shell is built for http://127.0.0.1:5190/


def Server(calls, warmup):
    config = {"calls": calls, "warmup": warmup}
    return PageServer(PORT, (HERE / "page.html").read_bytes(), answers={"/config": lambda: config})


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shell", required=True)
    parser.add_argument("--raw", required=True)
    parser.add_argument("--calls", type=int, default=2000)
    parser.add_argument("--warmup", type=int, default=200)
    # The machine's load moves a round's mean a lot; many alternating rounds and the median of the
    # per-round ratios see through it.
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--also", action="append", default=[], metavar="NAME=BINARY",
                        help="another bench shell to measure in the same rounds")
    args = parser.parse_args()
    programs = [("raw", [args.raw, f"http://127.0.0.1:{PORT}/"], "raw"), ("bridge", [args.shell], "bridge")]
    for item in args.also:
        name, _, binary = item.partition("=")
        programs.append((name, [binary], "bridge"))

    server = Server(args.calls, args.warmup)
    desktop = Desktop(window_manager=False, session_bus=True)
    times = {name: [] for name, _, _ in programs}
    round_means = {name: [] for name, _, _ in programs}
    try:
        for _ in range(args.rounds):
            for name, argv, mode in programs:
                process = desktop.start(argv)
                try:
                    result = server.wait_result(len(server.results) + 1)
                finally:
                    process.stop()
                if result["mode"] != mode or result["answer"] not in ("Kestrin", '"Kestrin"'):
                    raise RuntimeError(f"unexpected result from {mode}: {result['mode']} {result['answer']!r}")
                times[name] += result["times"]
                round_means[name].append(statistics.mean(result["times"]))
    finally:
        desktop.close()
        server.close()

    # The page's clock ticks in 20 us steps, so medians and p99s move by whole ticks; the mean of
    # many calls is not bound to the tick and shows smaller differences.
    rows = {name: (statistics.mean(t) * 1000, statistics.median(t) * 1000, percentile(t, 0.99) * 1000)
            for name, t in times.items()}
    print(f"{args.rounds} rounds x {args.calls} sequential calls per program (after {args.warmup} warm-up calls)")
    print(f"{'':28} {'mean':>10} {'median':>10} {'p99':>10}")
    titles = {"raw": "raw script message", "bridge": "bridge (plugin:app|name)"}
    for name, _, _ in programs:
        print(f"{titles.get(name, 'bridge, ' + name):28}" + "".join(f" {value:8.1f}us" for value in rows[name]))
    for name, _, _ in programs[1:]:
        print(f"{'ratio ' + name + ' / raw':28}" + "".join(f" {b / r:10.2f}" for b, r in zip(rows[name], rows["raw"])))
        per_round = [b / r for b, r in zip(round_means[name], round_means["raw"])]
        print(f"{'  median of per-round ratios':28} {statistics.median(per_round):10.2f}"
              f"   (range {min(per_round):.2f}-{max(per_round):.2f})")
    # A change against a build without it: the per-round ratio of the two bridges, which moves
    # less with the machine's load than either ratio to the floor.
    for name, _, _ in programs[2:]:
        per_round = [a / b for a, b in zip(round_means[name], round_means["bridge"])]
        print(f"{'  ' + name + ' / bridge per round':28} {statistics.median(per_round):10.3f}"
              f"   (quartiles {statistics.quantiles(per_round, n=4)[0]:.3f}-{statistics.quantiles(per_round, n=4)[2]:.3f})")
    print("goal: the bridge adds at most 5% to the raw round trip (ratio <= 1.05)")

if __name__ == "__main__":
    main()
