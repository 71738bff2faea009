#!/usr/bin/env python3
"""The shell on GTK 3 and on GTK 4 side by side, in one run: start-up, memory (PSS, USS) and idle
CPU of each build against the bare floor of its own toolkit (../startup/startup_bench.py, 8 rounds;
../memory/process_memory.py, process by process, 3 rounds), and the page-call round trip of each
against the raw script-message round trip on its own toolkit (../bridge/bridge_bench.py, 30 rounds).
In every benchmark the four programs alternate in the same rounds, so the machine's load falls on
all of them alike.

The GTK 3 programs and both toolkits' floors come from the build this runs from; the GTK 4 bench
shells are built here in the GTK 4 build's directory (`cmake --preset gtk4` configures it).
Measures only; asserts nothing. Run inside a network namespace of your own: the page servers use
fixed ports on 127.0.0.1.
"""

import argparse
import json
import statistics
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
BENCH = HERE.parent
GTK4_TARGETS = ("kestrin-bench-startup", "kestrin-bench-bridge")


def gtk4_programs(build):
    """The GTK 4 build's bench shells, built now; a clear word where that build is not there."""
    cache = build / "CMakeCache.txt"
    if not cache.exists():
        raise SystemExit(f"no GTK 4 build in {build}: configure it first (cmake --preset gtk4)")
    text = cache.read_text()
    if "KESTRIN_BACKEND:STRING=gtk4" not in text:
        raise SystemExit(f"{build} is not a GTK 4 build (KESTRIN_BACKEND is not gtk4)")
    if "KESTRIN_BENCHMARKS:BOOL=OFF" in text:
        raise SystemExit(f"{build} is configured without the benchmarks: cmake {build} -DKESTRIN_BENCHMARKS=ON")
    subprocess.run(["cmake", "--build", str(build), "-j", "4", "--target", *GTK4_TARGETS], check=True)
    return (build / "bench" / "startup" / "kestrin-bench-startup", build / "bench" / "bridge" / "kestrin-bench-bridge")


def run(script, *arguments):
    command = [sys.executable, str(script), *map(str, arguments)]
    print("$ " + " ".join(command), flush=True)
    subprocess.run(command, check=True)


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


def per_round(runs, against, key):
    """The median of the rounds' ratios (both ran in the same round)."""
    return median([a[key] / b[key] if b[key] else float("nan") for a, b in zip(runs, against)])


LABELS = (("gtk3", "GTK 3"), ("gtk4", "GTK 4"))


def times(ratio):
    """A ratio with two decimals, or three for the small ones (a shell's CPU against a floor's)."""
    return f"{ratio:.3f}×" if abs(ratio) < 0.1 else f"{ratio:.2f}×"


# What the GTK 4 shell must match of the GTK 3 one for the package to move to GTK 4: (figure,
# key, the largest ratio GTK 4 / GTK 3 allowed). Accessibility, the fourth condition, is the
# end-to-end suite's (test_accessibility, on both builds), not a figure.
GATES = (("start-up", "startup_ms", 1.05), ("USS", "uss_mb", 1.1), ("CPU in the 10 s after load", "idle_cpu_fine_s", 2.0))


def choice(startup):
    """(the line that says which figures the GTK 4 build matches, whether all do)."""
    res = startup["results"]
    parts, all_met = [], True
    for title, key, limit in GATES:
        ratio = per_round(res["gtk4 shell"], res["gtk3 shell"], key)
        met = ratio <= limit + 1e-9  # a ratio at the limit meets it
        all_met = all_met and met
        parts.append(f"{title} {times(ratio)} (at most {limit:g}×: {'met' if met else 'MISSED'})")
    verdict = ("every figure matches" if all_met else "held back by: " +
               ", ".join(title for (title, key, limit), part in zip(GATES, parts) if part.endswith("MISSED)")))
    return ("the figures choose (GTK 4 shell / GTK 3 shell, median of per-round ratios): " + "; ".join(parts) +
            f" — {verdict}; accessibility is the end-to-end suite's", all_met)


def summary(startup, memory, bridge):
    """One table of both backends, each against its own toolkit's floor, and the GTK 4 build
    against the GTK 3 one; ratios are medians of per-round ratios."""
    res = startup["results"]
    head = ["| figure (medians) |"]
    for _, title in LABELS:
        head.append(f" {title} floor | {title} shell | shell / floor |")
    head.append(" GTK 4 shell / GTK 3 shell |")
    lines = [f"startup: {startup['rounds']} rounds, memory by process: {memory['rounds'] if memory else 0} rounds, "
             f"round trip: {bridge['rounds'] if bridge else 0} rounds of {bridge['calls'] if bridge else 0} calls; "
             "ratios are medians of per-round ratios",
             "".join(head), "|---|" + "---:|" * 7]
    rows = (("exec → main page's load event", "startup_ms", 1.0, "ms", 0),
            ("exec → main page requested", "requested_ms", 1.0, "ms", 0),
            ("PSS, whole tree, 15 s after load", "pss_mb", 1.0, "MB", 0),
            ("USS, whole tree, 15 s after load", "uss_mb", 1.0, "MB", 0),
            ("CPU in the 10 s after load", "idle_cpu_fine_s", 1000.0, "ms", 1),
            ("idle CPU per 10 s, from 5 s after load", "steady_cpu_s", 1000.0, "ms", 1))
    for title, key, scale, unit, digits in rows:
        cells = [f"| {title} |"]
        for label, _ in LABELS:
            floor, shell = res[f"{label} floor"], res[f"{label} shell"]
            cells.append(f" {median([r[key] for r in floor]) * scale:.{digits}f} {unit} |"
                         f" {median([r[key] for r in shell]) * scale:.{digits}f} {unit} |"
                         f" {times(per_round(shell, floor, key))} |")
        cells.append(f" {times(per_round(res['gtk4 shell'], res['gtk3 shell'], key))} |")
        lines.append("".join(cells))
    if bridge:
        means = bridge["round_means_us"]
        cells = ["| page call round trip (mean of the calls; floor: raw script message) |"]
        for label, _ in LABELS:
            raw, shell = f"{label} raw", f"{label} bridge"
            ratio = median([b / r for b, r in zip(means[shell], means[raw])])
            cells.append(f" {bridge['mean_us'][raw]:.1f} µs | {bridge['mean_us'][shell]:.1f} µs | {times(ratio)} |")
        ratio = median([a / b for a, b in zip(means["gtk4 bridge"], means["gtk3 bridge"])])
        cells.append(f" {times(ratio)} |")
        lines.append("".join(cells))
    lines += ["", choice(startup)[0]]
    if memory:
        names = [f"{label} {kind}" for label, _ in LABELS for kind in ("floor", "shell")]
        roles = sorted({role for name in names for run in memory["results"][name] for role in run})
        lines += ["", f"by process ({memory['rounds']} rounds, 15 s after load; PSS / USS in MB, idle CPU in ms per "
                      f"{memory['window']:.0f} s from {memory['settle']:.0f} s after load)",
                  "| process | " + " | ".join(names) + " |", "|---|" + "---:|" * len(names)]
        for role in roles:
            cells = []
            for name in names:
                runs = memory["results"][name]
                if not any(role in run for run in runs):
                    cells.append("—")
                    continue
                pss = median([run.get(role, {"mem": {}})["mem"].get("Pss", 0.0) for run in runs])
                uss = median([run.get(role, {"mem": {}})["mem"].get("Uss", 0.0) for run in runs])
                cpu = median([sum(run.get(role, {"threads": {}})["threads"].values()) for run in runs])
                cells.append(f"{pss:.0f} / {uss:.0f}, {cpu:.1f} ms")
            lines.append(f"| {role} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--gtk3-startup", required=True, type=Path, help="the GTK 3 build's kestrin-bench-startup")
    parser.add_argument("--gtk3-bridge", required=True, type=Path, help="the GTK 3 build's kestrin-bench-bridge")
    parser.add_argument("--gtk3-floor", required=True, type=Path, help="kestrin-bench-startup-floor")
    parser.add_argument("--gtk4-floor", required=True, type=Path, help="kestrin-bench-startup-gtk4-floor")
    parser.add_argument("--gtk3-raw", required=True, type=Path, help="raw_round_trip")
    parser.add_argument("--gtk4-raw", required=True, type=Path, help="raw_round_trip_gtk4")
    parser.add_argument("--gtk4-build", required=True, type=Path, help="the GTK 4 build's directory")
    parser.add_argument("--out", required=True, type=Path, help="where the figures go (JSON, summary.md)")
    parser.add_argument("--startup-rounds", type=int, default=8)
    parser.add_argument("--memory-rounds", type=int, default=3)
    parser.add_argument("--bridge-rounds", type=int, default=30)
    parser.add_argument("--calls", type=int, default=2000)
    parser.add_argument("--summary-only", action="store_true",
                        help="write summary.md again from the JSON figures already in --out")
    args = parser.parse_args()

    if args.summary_only:
        def read(name):
            path = args.out / f"{name}.json"
            return json.loads(path.read_text()) if path.exists() else None
        text = summary(read("startup"), read("memory"), read("bridge"))
        (args.out / "summary.md").write_text(text + "\n")
        print(text)
        return 0

    gtk4_startup, gtk4_bridge = gtk4_programs(args.gtk4_build.resolve())
    args.out.mkdir(parents=True, exist_ok=True)
    startup_json, memory_json, bridge_json = (args.out / f"{n}.json" for n in ("startup", "memory", "bridge"))

    run(BENCH / "startup" / "startup_bench.py", "--rounds", args.startup_rounds, "--json", startup_json,
        "--pair", "gtk3", args.gtk3_startup, args.gtk3_floor, "--pair", "gtk4", gtk4_startup, args.gtk4_floor)
    memory = None
    if args.memory_rounds > 0:
        run(BENCH / "memory" / "process_memory.py", "--rounds", args.memory_rounds, "--json", memory_json,
            f"gtk3 floor={args.gtk3_floor}", f"gtk3 shell={args.gtk3_startup}",
            f"gtk4 floor={args.gtk4_floor}", f"gtk4 shell={gtk4_startup}")
        memory = json.loads(memory_json.read_text())
    bridge = None
    if args.bridge_rounds > 0:
        run(BENCH / "bridge" / "bridge_bench.py", "--rounds", args.bridge_rounds, "--calls", args.calls,
            "--json", bridge_json,
            "--pair", "gtk3", args.gtk3_bridge, args.gtk3_raw, "--pair", "gtk4", gtk4_bridge, args.gtk4_raw)
        bridge = json.loads(bridge_json.read_text())

    text = summary(json.loads(startup_json.read_text()), memory, bridge)
    (args.out / "summary.md").write_text(text + "\n")
    print()
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
