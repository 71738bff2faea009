#!/usr/bin/env python3
"""Page-call round trip: N sequential calls of an application query (plugin:app|name) from a page
in the real shell, against the bare WebKit script-message round trip with an immediate reply, both
measured in the same run under one Xvfb, alternating between the programs. With --pair, shells
built on different toolkits (GTK 3, GTK 4) run in the same rounds, each against the raw round trip
on its own toolkit.

usage: bridge_bench.py --shell <kestrin-bench-bridge> --raw <raw_round_trip> [--calls N] [--rounds R]
                       [--also NAME=<another kestrin-bench-bridge, e.g. before a change>]
       bridge_bench.py --pair gtk3 <kestrin-bench-bridge> <raw_round_trip>
                       --pair gtk4 <the GTK 4 build's kestrin-bench-bridge> <raw_round_trip_gtk4>
"""

import argparse
import json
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


def programs_of(args):
    """(name, command, the page's mode, the name of the floor it is set against or None for a
    floor). --shell/--raw: "raw" and "bridge"; every --pair LABEL SHELL RAW: "LABEL raw" and
    "LABEL bridge", each bridge against the raw round trip of its own toolkit; --also shells
    against the first floor."""
    site = f"http://127.0.0.1:{PORT}/"
    programs = []
    if args.shell or args.raw:
        if not (args.shell and args.raw):
            raise SystemExit("--shell and --raw go together")
        programs += [("raw", [args.raw, site], "raw", None), ("bridge", [args.shell], "bridge", "raw")]
    for label, shell, raw in args.pair:
        programs += [(f"{label} raw", [raw, site], "raw", None), (f"{label} bridge", [shell], "bridge", f"{label} raw")]
    if not programs:
        raise SystemExit("nothing to measure: give --shell and --raw, or --pair")
    first_floor = programs[0][0]
    for item in args.also:
        name, _, binary = item.partition("=")
        programs.append((name, [binary], "bridge", first_floor))
    return programs


def report(programs, times, round_means, args):
    # The page's clock ticks in 20 us steps, so medians and p99s move by whole ticks; the mean of
    # many calls is not bound to the tick and shows smaller differences.
    rows = {name: (statistics.mean(t) * 1000, statistics.median(t) * 1000, percentile(t, 0.99) * 1000)
            for name, t in times.items()}
    lines = [f"{args.rounds} rounds x {args.calls} sequential calls per program (after {args.warmup} warm-up calls)",
             f"{'':40} {'mean':>10} {'median':>10} {'p99':>10}"]
    titles = {"raw": "raw script message", "bridge": "bridge (plugin:app|name)"}
    for name, _, mode, _ in programs:
        title = titles.get(name) or (name if name.endswith((" raw", " bridge")) else "bridge, " + name)
        lines.append(f"{title:40}" + "".join(f" {value:8.1f}us" for value in rows[name]))
    for name, _, _, floor in programs:
        if floor is None:
            continue
        lines.append(f"{'ratio ' + name + ' / ' + floor:40}" + "".join(f" {b / r:10.2f}" for b, r in zip(rows[name], rows[floor])))
        per_round = [b / r for b, r in zip(round_means[name], round_means[floor])]
        lines.append(f"{'  median of per-round ratios':40} {statistics.median(per_round):10.2f}"
                     f"   (range {min(per_round):.2f}-{max(per_round):.2f})")
    # A change against a build without it: the per-round ratio of the two bridges, which moves
    # less with the machine's load than either ratio to the floor. Likewise one toolkit's programs
    # against the first's.
    against = []
    bridges = [name for name, _, mode, floor in programs if mode == "bridge" and name not in args.also_names]
    for name in args.also_names:
        against.append((name, bridges[0]))
    pair_labels = [label for label, _, _ in args.pair]
    for label in pair_labels[1:]:
        against += [(f"{label} raw", f"{pair_labels[0]} raw"), (f"{label} bridge", f"{pair_labels[0]} bridge")]
    for name, base in against:
        per_round = [a / b for a, b in zip(round_means[name], round_means[base])]
        quartiles = statistics.quantiles(per_round, n=4) if len(per_round) > 1 else per_round * 3
        lines.append(f"{'  ' + name + ' / ' + base + ' per round':40} {statistics.median(per_round):10.3f}"
                     f"   (quartiles {quartiles[0]:.3f}-{quartiles[2]:.3f})")
    lines.append("goal: the bridge adds at most 5% to the raw round trip (ratio <= 1.05)")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shell")
    parser.add_argument("--raw")
    parser.add_argument("--pair", nargs=3, action="append", default=[], metavar=("LABEL", "SHELL", "RAW"),
                        help="a bench shell and the raw round trip of its toolkit (e.g. gtk3 and gtk4), measured in "
                             "the same rounds, the bridge against its own toolkit's raw round trip")
    parser.add_argument("--calls", type=int, default=2000)
    parser.add_argument("--warmup", type=int, default=200)
    # The machine's load moves a round's mean a lot; many alternating rounds and the median of the
    # per-round ratios see through it.
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--also", action="append", default=[], metavar="NAME=BINARY",
                        help="another bench shell to measure in the same rounds")
    parser.add_argument("--json", help="write every round's mean to this file")
    args = parser.parse_args()
    programs = programs_of(args)
    args.also_names = [item.partition("=")[0] for item in args.also]

    server = Server(args.calls, args.warmup)
    desktop = Desktop(window_manager=False, session_bus=True)
    times = {name: [] for name, _, _, _ in programs}
    round_means = {name: [] for name, _, _, _ in programs}
    try:
        for _ in range(args.rounds):
            for name, argv, mode, _ in programs:
                process = desktop.start(argv)
                try:
                    result = server.wait_result(len(server.results) + 1)
                finally:
                    process.stop()
                if result["mode"] != mode or result["answer"] not in ("Kestrin", '"Kestrin"'):
                    raise RuntimeError(f"unexpected result from {name}: {result['mode']} {result['answer']!r}")
                times[name] += result["times"]
                round_means[name].append(statistics.mean(result["times"]))
    finally:
        desktop.close()
        server.close()

    print(report(programs, times, round_means, args))
    if args.json:
        Path(args.json).write_text(json.dumps({
            "rounds": args.rounds, "calls": args.calls,
            "floors": {name: floor for name, _, _, floor in programs},
            "mean_us": {name: statistics.mean(t) * 1000 for name, t in times.items()},
            "median_us": {name: statistics.median(t) * 1000 for name, t in times.items()},
            "round_means_us": {name: [m * 1000 for m in means] for name, means in round_means.items()}}, indent=2))


if __name__ == "__main__":
    main()
