#!/usr/bin/env python3
"""Where the memory and the idle CPU of a shell build sit, process by process.

Runs each given program (NAME=COMMAND, the command split on spaces; a shell built for the page
server's address, or the start-up floor with the address as its argument) in the start-up
benchmark's conditions (its own Xvfb, session bus and HOME, the same pages), alternating, and
15 s after every page has loaded prints per process (shell, web, network, sandbox: bubblewrap and the bus proxy):
  PSS, USS, anonymous and file-backed private pages (smaps_rollup), and
  the run time of every thread over the idle window (by default the 10 s from 5 s after load, the
  start-up benchmark's steady window; --settle and --window move and widen it).
The medians over the rounds close the report. Measures only; asserts nothing.

Run inside a network namespace of your own (the page server uses a fixed port on 127.0.0.1).
"""

import argparse
import json
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "startup"))
import startup_bench as sb  # noqa: E402

KEYS = ("Pss", "Pss_Anon", "Pss_File", "Private_Clean", "Private_Dirty", "Anonymous", "Rss")


def rollup(pid):
    figures = {}
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            key, _, value = line.partition(":")
            if key in KEYS:
                figures[key] = int(value.split()[0]) / 1024.0
    except OSError:
        pass
    figures["Uss"] = figures.get("Private_Clean", 0.0) + figures.get("Private_Dirty", 0.0)
    return figures


def role(pid):
    name = sb.process_name(pid)
    if "WebProcess" in name or name.startswith("WebKitWeb"):
        return "web"
    if "Network" in name:
        return "network"
    # The web process's sandbox: bubblewrap and the bus proxy it confines, started by the shell.
    if name in ("bwrap", "xdg-dbus-proxy"):
        return "sandbox"
    return "ui"


def memory_by_role(pids):
    """smaps_rollup summed per role (ui, web, network, sandbox) over the given processes."""
    result = {}
    for pid in pids:
        entry = result.setdefault(role(pid), {})
        for k, v in rollup(pid).items():
            entry[k] = entry.get(k, 0.0) + v
    return result


def run_once(command, pages, reports, settle=sb.SETTLE, window=sb.IDLE_WINDOW):
    reports.reset()
    with sb.running(command) as process:
        if reports.wait_for(pages, sb.LOAD_TIMEOUT) is None:
            raise RuntimeError(f"{command[0]}: no load report from {pages}")
        time.sleep(settle)
        # Threads come and go in the window (the collector's helpers end a few seconds after a
        # collection): sampled often, each counts up to its last sample.
        first, last = {}, {}
        end = time.monotonic() + window
        opening = True
        while True:
            for pid in sb.tree(process.pid):
                for tid, (seconds, tname) in sb.thread_times(pid).items():
                    # Threads born in the window count from zero.
                    first.setdefault((pid, tid), seconds if opening else 0.0)
                    last[(pid, tid)] = (seconds, tname)
            opening = False
            if time.monotonic() >= end:
                break
            time.sleep(0.2)
        seen = sb.tree(process.pid)
        result = {r: {"mem": mem, "threads": {}} for r, mem in memory_by_role(seen).items()}
        for (owner, tid), (seconds, tname) in last.items():
            spent = seconds - first[(owner, tid)]
            if owner in seen and spent > 0:
                threads = result.setdefault(role(owner), {"mem": {}, "threads": {}})["threads"]
                threads[tname] = threads.get(tname, 0.0) + spent * 1000.0
        return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", nargs="+", help="NAME=COMMAND; a command ending in the floor's name gets the address")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--port", type=int, default=5191)
    parser.add_argument("--settle", type=float, default=sb.SETTLE, help="seconds from load to the idle window")
    parser.add_argument("--window", type=float, default=sb.IDLE_WINDOW, help="seconds of the idle window")
    parser.add_argument("--json", help="write every round's figures to this file")
    args = parser.parse_args()
    site = f"http://127.0.0.1:{args.port}/"
    programs = []
    for item in args.program:
        name, _, command = item.partition("=")
        words = command.split()
        floor = words[0].endswith("-floor")
        programs.append((name, words + ([site] if floor else []), ["main"] if floor else ["main", "quick"]))
    reports = sb.Reports()
    server = sb.serve(args.port, reports)
    results = {name: [] for name, _, _ in programs}
    try:
        for round_no in range(args.rounds):
            order = programs if round_no % 2 == 0 else programs[::-1]
            for name, command, pages in order:
                result = run_once(command, pages, reports, args.settle, args.window)
                results[name].append(result)
                line = "  ".join(f"{r}: PSS {e['mem'].get('Pss', 0):5.1f} USS {e['mem']['Uss']:5.1f} "
                                 f"CPU {sum(e['threads'].values()):5.1f} ms"
                                 for r, e in sorted(result.items()))
                print(f"round {round_no + 1} {name:>10}: {line}", flush=True)
    finally:
        server.shutdown()
    print()
    for name, _, _ in programs:
        print(f"{name} (medians of {args.rounds} rounds, MB / ms in {args.window:.0f} s from {args.settle:.0f} s after load)")
        roles = sorted({r for res in results[name] for r in res})
        for r in roles:
            mem = {k: statistics.median([res.get(r, {"mem": {}})["mem"].get(k, 0.0) for res in results[name]])
                   for k in ("Pss", "Uss", "Pss_Anon", "Pss_File", "Private_Dirty", "Private_Clean")}
            print(f"  {r:8} " + "  ".join(f"{k} {v:6.1f}" for k, v in mem.items()))
            names = sorted({t for res in results[name] for t in res.get(r, {"threads": {}})["threads"]})
            per = {t: statistics.median([res.get(r, {"threads": {}})["threads"].get(t, 0.0) for res in results[name]])
                   for t in names}
            for t, v in sorted(per.items(), key=lambda kv: -kv[1]):
                if v >= 0.05:
                    print(f"           thread {t:24} {v:6.2f} ms")
        total_pss = statistics.median([sum(e["mem"].get("Pss", 0) for e in res.values()) for res in results[name]])
        total_uss = statistics.median([sum(e["mem"].get("Uss", 0) for e in res.values()) for res in results[name]])
        total_cpu = statistics.median([sum(sum(e["threads"].values()) for e in res.values()) for res in results[name]])
        print(f"  tree     PSS {total_pss:6.1f} MB, USS {total_uss:6.1f} MB, idle CPU {total_cpu:6.2f} ms")
    if args.json:
        Path(args.json).write_text(json.dumps({"rounds": args.rounds, "settle": args.settle, "window": args.window,
                                               "results": results}, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
