#!/usr/bin/env python3
"""Launch benchmark: what a launch costs while the shell runs, and when none runs, in one run.

  second launch  the main window hidden (closed as a window manager closes it), a launch, and the
                 time from just before its spawn to the window's MapNotify: the old way (the full
                 program, which loads the toolkit and the web engine before it asks the bus) and
                 the new (the light front); with each launch's own exit, CPU time and peak RSS
                 (wait4's rusage)
  first start    the front's cost on the way to the shell when none runs: the front, with a
                 program that does nothing in the full program's place, against that program run
                 directly (the floor), spawn to exit

Rounds alternate the two ways. One Xvfb, session bus and fresh HOME for the whole run (the shell's
start-up figures are bench_startup's), no window manager; the page server on 127.0.0.1. Figures
are reported, nothing is asserted.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "startup"))
from startup_bench import Desktop, Reports, serve, stop_tree, tree  # noqa: E402


def spawn_and_wait(argv, env):
    """(status, ms from spawn to exit, CPU ms, peak RSS MB) of one program run."""
    # posix_spawn (a vfork): a forked copy of this Python would count in the launch's peak RSS.
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.monotonic_ns()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                                               (os.POSIX_SPAWN_DUP2, devnull, 2)])
        _, status, usage = os.wait4(pid, 0)
        end = time.monotonic_ns()
    finally:
        os.close(devnull)
    return (os.waitstatus_to_exitcode(status), (end - start) / 1e6, (usage.ru_utime + usage.ru_stime) * 1000,
            usage.ru_maxrss / 1024, start)


def main_window(env):
    """The shell's main window: titled Kestrin, an ordinary window."""
    for _ in range(600):
        found = subprocess.run(["xdotool", "search", "--name", "^Kestrin$"], env=env,
                               capture_output=True, text=True).stdout.split()
        for window in found:
            props = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=env,
                                   capture_output=True, text=True).stdout
            if "_NET_WM_WINDOW_TYPE_NORMAL" in props:
                return window
        time.sleep(0.05)
    raise RuntimeError("no main window")


def second_launch(argv, window, watch, env):
    subprocess.run([watch, "close", window], env=env, check=True, timeout=30)
    watcher = subprocess.Popen([watch, "map", window], env=env, stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        raise RuntimeError("the window watcher did not start")
    status, exit_ms, cpu_ms, rss_mb, start = spawn_and_wait(argv, env)
    mapped = int(watcher.stdout.readline())
    watcher.wait(30)
    if status != 0:
        raise RuntimeError(f"{argv[0]}: status {status}")
    return {"visible_ms": (mapped - start) / 1e6, "exit_ms": exit_ms, "cpu_ms": cpu_ms, "rss_mb": rss_mb}


def first_start_fixture(front, folder):
    """A copy of the front with a program that does nothing where it looks for the full one."""
    name = Path(front).name
    copy = Path(folder) / name
    shutil.copy2(front, copy)
    (Path(folder) / "lib" / name).mkdir(parents=True)
    nothing = Path(folder) / "lib" / name / name
    shutil.copy2(shutil.which("true"), nothing)
    return str(copy), str(nothing)


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--front", required=True, help="the light front of the benchmark's shell")
    parser.add_argument("--full", required=True, help="the full program the front execs")
    parser.add_argument("--watch", required=True, help="window_watch")
    parser.add_argument("--port", type=int, default=5191)
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--json")
    args = parser.parse_args()

    reports = Reports()
    server = serve(args.port, reports)
    desktop = Desktop()
    folder = tempfile.mkdtemp(prefix="kestrin-launch-")
    results = {"second launch": {"full program": [], "front": []}, "first start": {"front": [], "floor": []}}
    shell = None
    try:
        # First starts, before any shell owns the name: the front asks the bus, hears no owner, execs.
        front_copy, nothing = first_start_fixture(args.front, folder)
        for _ in range(max(args.rounds, 30)):
            for way, argv in (("front", [front_copy]), ("floor", [nothing])):
                status, ms, cpu, rss, _ = spawn_and_wait(argv, desktop.env)
                if status != 0:
                    raise RuntimeError(f"{way}: status {status}")
                results["first start"][way].append({"exit_ms": ms, "cpu_ms": cpu, "rss_mb": rss})

        shell = subprocess.Popen([args.front], env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if reports.wait_for(["main"], 60) is None:
            raise RuntimeError("the shell's main page did not load")
        window = main_window(desktop.env)
        for _ in range(args.rounds):
            for way, argv in (("full program", [args.full]), ("front", [args.front])):
                results["second launch"][way].append(second_launch(argv, window, args.watch, desktop.env))
    finally:
        if shell is not None:
            stop_tree(shell, tree(shell.pid))
        desktop.close()
        server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)

    second = results["second launch"]
    print(f"second launch, {args.rounds} rounds each (medians)")
    print("| way | launch → window visible | launch's own run | CPU | peak RSS |")
    print("|---|---|---|---|---|")
    for way, runs in second.items():
        print(f"| {way} | {median([r['visible_ms'] for r in runs]):.1f} ms | {median([r['exit_ms'] for r in runs]):.1f} ms"
              f" | {median([r['cpu_ms'] for r in runs]):.1f} ms | {median([r['rss_mb'] for r in runs]):.1f} MB |")
    ratio = median([o["visible_ms"] / n["visible_ms"] for o, n in zip(second["full program"], second["front"])])
    print(f"the front brings the window back {ratio:.1f}× sooner (median of per-round ratios)")
    first = results["first start"]
    front_ms = median([r["exit_ms"] for r in first["front"]])
    floor_ms = median([r["exit_ms"] for r in first["floor"]])
    per_round = median([f["exit_ms"] - g["exit_ms"] for f, g in zip(first["front"], first["floor"])])
    print(f"\nfirst start, {len(first['front'])} rounds each (medians): front then exec {front_ms:.2f} ms, "
          f"the program directly {floor_ms:.2f} ms: the front costs {per_round:.2f} ms (median per-round difference)")
    # A spawned program's peak RSS starts at its spawner's (the kernel keeps the highest mark
    # across exec): the program that does nothing shows that floor.
    print(f"peak RSS of a program that does nothing, spawned the same way: "
          f"{median([r['rss_mb'] for r in first['floor']]):.1f} MB (this Python's, the floor of the column above)")
    if args.json:
        Path(args.json).write_text(json.dumps(results, indent=1))


if __name__ == "__main__":
    main()
