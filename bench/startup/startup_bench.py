#!/usr/bin/env python3
"""Start-up benchmark: the shell against a floor program (one GtkWindow with one WebKitWebView
loading the same page), side by side in the same run, alternating, N rounds each. With --pair,
shells built on different toolkits (GTK 3, GTK 4) run in the same rounds, each against the floor
of its own toolkit.

Figures per program:
  start-up  exec -> the main page's load event (the page posts performance.timeOrigin +
            performance.now() from its load handler; the start is time.time() right before spawn)
  where it goes
            exec -> the main page requested (the server's clock when the request arrives): the
            program's own start, its display and bus, its web and network processes started; and
            requested -> the load event: the page fetched, parsed and laid out in the web process
  memory    PSS summed over the whole process tree (the program and its WebKit web and network
            processes), 15 s after every page of the program has loaded (the shell: main window and
            quick panel; the floor: its one view)
  CPU after load
            run time of the whole tree's threads over the 10 s after every page has loaded,
            children that appear in that time included (the scheduler's nanosecond counts)
  idle CPU  the same over the 10 s from 5 s after load, once the after-load work is done

Every run gets its own Xvfb (1920x1080x24, -nolisten tcp), its own session bus and a fresh HOME;
no window manager. The page server listens on 127.0.0.1 only. Goals are reported, not asserted.
"""

import argparse
import contextlib
import http.server
import json
import os
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

CLK_TCK = os.sysconf("SC_CLK_TCK")
IDLE_WINDOW = 10.0
# The steady idle window: from SETTLE s after load, when the after-load work (spell checking's
# dictionaries, the first collection) is done, for IDLE_WINDOW s.
SETTLE = 5.0
LOAD_TIMEOUT = 60.0

# A page of the size of a real report view: long enough to scroll, so scrollbars exist.
PARAGRAPH = ("Alveolar architecture preserved; scattered intra-alveolar macrophages, no atypia. "
             "Bronchiolar epithelium intact, mild peribronchiolar lymphocytic infiltrate. ") * 3
PAGE = """<!doctype html>
<html data-page="{page}"><head><meta charset="utf-8"><title>Kestrin</title>
<style>body{{font-family:sans-serif;margin:2em;line-height:1.4}} h1{{font-size:1.4em}}</style>
<script>
addEventListener("load", () => {{
  const t = performance.timeOrigin + performance.now();
  fetch("/report", {{method: "POST", body: JSON.stringify({{page: "{page}", t}})}});
}});
</script></head>
<body><h1>{title}</h1>
{body}
</body></html>
"""


def page_html(page):
    if page == "quick":
        return PAGE.format(page="quick", title="Quick", body="<input placeholder='Ask Kestrin'>")
    body = "\n".join(f"<h2>Case {i}</h2><p>{PARAGRAPH}</p>" for i in range(1, 41))
    return PAGE.format(page="main", title="Reports", body=body)


class Reports:
    def __init__(self):
        self.cond = threading.Condition()
        self.loads = {}
        self.requests = {}

    def reset(self):
        with self.cond:
            self.loads = {}
            self.requests = {}

    def requested(self, page, t):
        with self.cond:
            self.requests.setdefault(page, t)

    def request_times(self):
        with self.cond:
            return dict(self.requests)

    def add(self, page, t):
        with self.cond:
            self.loads.setdefault(page, t)
            self.cond.notify_all()

    def wait_for(self, pages, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while not all(p in self.loads for p in pages):
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)
            return dict(self.loads)


def serve(port, reports):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            arrived = time.time()
            path = self.path.split("?")[0]
            page = "quick" if path.rstrip("/").endswith("/quick") else "main"
            reports.requested(page, arrived)
            body = page_html(page).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            take_report(self, reports)

    return start_server(port, Handler)


def take_report(handler, reports):
    """A page's load report, {"page": ..., "t": ms since the epoch}, posted to the server."""
    data = handler.rfile.read(int(handler.headers.get("Content-Length", "0")))
    try:
        report = json.loads(data)
        reports.add(str(report["page"]), float(report["t"]) / 1000.0)
    except (ValueError, KeyError, TypeError):
        pass
    handler.send_response(204)
    handler.end_headers()


def start_server(port, handler_class):
    """Serves on 127.0.0.1:port from a thread of its own."""
    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", port), handler_class)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# --- the process tree --------------------------------------------------------------------------

def read_stat(pid):
    try:
        text = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The command name may hold spaces and parentheses: the fields start after the last ')'.
    fields = text[text.rindex(")") + 2:].split()
    return {"ppid": int(fields[1]), "cpu": int(fields[11]) + int(fields[12])}


def thread_times(pid):
    """Run time of each live thread of the process, in seconds, to the nanosecond, by thread id:
    /proc/<pid>/stat counts in clock ticks (10 ms), too coarse for an idle process."""
    times = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return times
    for tid in tids:
        try:
            ns = int(Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0])
            name = Path(f"/proc/{pid}/task/{tid}/comm").read_text().strip()
        except (OSError, ValueError, IndexError):
            continue
        times[int(tid)] = (ns / 1e9, name)
    return times


def tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_stat(int(entry))
            if stat:
                children.setdefault(stat["ppid"], []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        if read_stat(pid) is None:
            continue
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def memory(pids):
    """PSS, RSS and USS (private pages) in MB, summed over the processes."""
    pss = rss = uss = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                key, _, value = line.partition(":")
                if key == "Pss":
                    pss += int(value.split()[0])
                elif key == "Rss":
                    rss += int(value.split()[0])
                elif key in ("Private_Clean", "Private_Dirty"):
                    uss += int(value.split()[0])
        except OSError:
            pass
    return pss / 1024.0, rss / 1024.0, uss / 1024.0


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


# --- one run -----------------------------------------------------------------------------------

class Desktop:
    """An X server and a session bus of their own, and a fresh HOME."""

    def __init__(self):
        self.home = Path(tempfile.mkdtemp(prefix="kestrin-startup-"))
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("XDG_", "DBUS_", "GTK_", "GDK_", "WEBKIT_", "DISPLAY", "WAYLAND"))}
        runtime = self.home / "run"
        runtime.mkdir(mode=0o700)
        self.env.update(HOME=str(self.home), DISPLAY=f":{number.decode().strip()}", XDG_RUNTIME_DIR=str(runtime))
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, capture_output=True, text=True, check=True)
        address, pid = bus.stdout.split()[:2]
        self.bus_pid = int(pid)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def close(self):
        for pid in (self.bus_pid,):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        self.xvfb.terminate()
        try:
            self.xvfb.wait(10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def stop_tree(process, pids):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    # Web and network processes leave with their UI process; any that stay are ended by PID.
    deadline = time.monotonic() + 5
    for pid in pids:
        if pid == process.pid:
            continue
        while read_stat(pid) is not None and time.monotonic() < deadline:
            time.sleep(0.05)
        if read_stat(pid) is not None:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


@contextlib.contextmanager
def running(command):
    """The program started in a desktop of its own; on the way out its whole tree is ended and the
    desktop closed."""
    desktop = Desktop()
    process = None
    try:
        process = subprocess.Popen(command, env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        yield process
    finally:
        if process is not None:
            stop_tree(process, tree(process.pid))
        desktop.close()


def run_once(command, pages, reports, verbose, startup_only=False):
    desktop = Desktop()
    process = None
    seen = []
    try:
        reports.reset()
        start = time.time()
        process = subprocess.Popen(command, env=desktop.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL if not verbose else None)
        loads = reports.wait_for(pages, LOAD_TIMEOUT)
        if loads is None:
            raise RuntimeError(f"{command[0]}: no load report from {pages} within {LOAD_TIMEOUT:.0f} s")
        startup = loads[pages[0]] - start
        requested = reports.request_times().get(pages[0], float("nan"))
        if startup_only:
            nan = float("nan")
            return {"startup_ms": startup * 1000.0, "requested_ms": (requested - start) * 1000.0,
                    "page_load_ms": (loads[pages[0]] - requested) * 1000.0, "pss_mb": nan, "rss_mb": nan,
                    "uss_mb": nan, "idle_cpu_s": nan, "idle_cpu_fine_s": nan, "steady_cpu_s": nan, "processes": []}
        # The idle window opens once every page has loaded.
        baseline, last = {}, {}
        thread_base, thread_last = {}, {}  # (process name, pid, tid, thread name) -> s
        def sample(first):
            for pid in tree(process.pid):
                stat = read_stat(pid)
                if stat:
                    baseline.setdefault(pid, stat["cpu"] if first else 0)  # new in the window: all counts
                    last[pid] = stat["cpu"]
                pname = process_name(pid)
                for tid, (seconds, tname) in thread_times(pid).items():
                    key = (pname, pid, tid, tname)
                    thread_base.setdefault(key, seconds if first else 0.0)
                    thread_last[key] = seconds
        sample(True)
        opened = time.monotonic()
        settled = None
        while time.monotonic() < opened + IDLE_WINDOW:
            time.sleep(0.2)
            sample(False)
            if settled is None and time.monotonic() >= opened + SETTLE:
                settled = dict(thread_last)
        idle_cpu = sum(last[pid] - baseline[pid] for pid in last) / CLK_TCK
        by_thread = {k: thread_last[k] - thread_base[k] for k in thread_last}
        idle_fine = sum(by_thread.values())
        while time.monotonic() < opened + SETTLE + IDLE_WINDOW:
            time.sleep(0.2)
            sample(False)
        steady = sum(thread_last[k] - settled.get(k, 0.0) for k in thread_last)
        if verbose:
            for (pname, pid, tid, tname), seconds in sorted(by_thread.items(), key=lambda kv: -kv[1])[:12]:
                if seconds > 0.0002:
                    print(f"    idle: {seconds * 1000:7.2f} ms  {pname}[{pid}] thread {tname}[{tid}]", flush=True)
        seen = tree(process.pid)
        pss, rss, uss = memory(seen)
        names = sorted(process_name(pid) for pid in seen)
        return {"startup_ms": startup * 1000.0, "requested_ms": (requested - start) * 1000.0,
                "page_load_ms": (loads[pages[0]] - requested) * 1000.0, "pss_mb": pss, "rss_mb": rss, "uss_mb": uss, "idle_cpu_s": idle_cpu,
                "idle_cpu_fine_s": idle_fine, "steady_cpu_s": steady, "processes": names}
    finally:
        if process is not None:
            stop_tree(process, seen or tree(process.pid))
        desktop.close()


# --- the report --------------------------------------------------------------------------------

def median(values):
    return statistics.median(values) if values else float("nan")


FIGURES = ("startup_ms", "requested_ms", "page_load_ms", "pss_mb", "uss_mb", "rss_mb", "idle_cpu_s",
           "idle_cpu_fine_s", "steady_cpu_s")


def programs_of(args, site):
    """(name, command, pages, the name of the floor it is set against or None for a floor).
    --shell/--floor: "floor" and "shell"; every --pair LABEL SHELL FLOOR: "LABEL floor" and
    "LABEL shell", each shell against its own toolkit's floor; --also shells against the first floor."""
    programs = []
    if args.floor or args.shell:
        if not (args.floor and args.shell):
            raise SystemExit("--shell and --floor go together")
        programs += [("floor", [args.floor, site], ["main"], None), ("shell", [args.shell], ["main", "quick"], "floor")]
    for label, shell, floor in args.pair:
        programs += [(f"{label} floor", [floor, site], ["main"], None),
                     (f"{label} shell", [shell], ["main", "quick"], f"{label} floor")]
    if not programs:
        raise SystemExit("nothing to measure: give --shell and --floor, or --pair")
    first_floor = programs[0][0]
    if getattr(args, "confined_floor", False):
        if not args.floor:
            raise SystemExit("--confined-floor needs --floor")
        programs.insert(1, ("floor confined", [args.floor, "--sandbox", site], ["main"], None))
    for item in args.also:
        name, _, binary = item.partition("=")
        programs.append((name, [binary], ["main", "quick"], first_floor))
    return programs


def medians_of(runs):
    return {k: median([r[k] for r in runs]) for k in FIGURES}


def per_round_ratio(runs, against, key="startup_ms"):
    """The median of the rounds' ratios: both programs ran in the same round, so the machine's load
    moves them together."""
    return median([r[key] / f[key] if f[key] else float("nan") for r, f in zip(runs, against)])


def report(programs, results, rounds, pairs):
    """The tables: every program against its own floor (a floor against itself), then where the
    start-up goes, the goals, and with more than one pair each pair against the first."""
    own = {name: floor or name for name, _, _, floor in programs}
    m = {name: medians_of(results[name]) for name, _, _, _ in programs}
    lines = [f"medians of {rounds} rounds (CPU: run time of the whole tree's threads, from the scheduler's "
             f"nanosecond counts; PSS/USS/RSS: whole tree {SETTLE + IDLE_WINDOW:.0f} s after load; PSS shares library pages with every "
             "other process on the machine that maps them, USS counts private pages only; "
             "\"vs floor\": against the floor of the program's own toolkit)",
             "| program | exec → load event | vs floor | PSS | vs floor | USS | vs floor | RSS | CPU in the 10 s after load "
             f"| idle CPU / 10 s (from {SETTLE:.0f} s after load) |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for name, _, _, _ in programs:
        f, p = m[own[name]], m[name]
        lines.append(f"| {name} | {p['startup_ms']:.0f} ms | {p['startup_ms'] / f['startup_ms']:.2f}× | "
                     f"{p['pss_mb']:.0f} MB | {p['pss_mb'] / f['pss_mb']:.2f}× | "
                     f"{p['uss_mb']:.0f} MB | {p['uss_mb'] / f['uss_mb']:.2f}× | {p['rss_mb']:.0f} MB | "
                     f"{p['idle_cpu_fine_s'] * 1000:.1f} ms | {p['steady_cpu_s'] * 1000:.1f} ms |")
    lines += ["", "where the start-up goes (medians): exec → the main page requested, then requested → its load event",
              "| program | exec → requested | vs floor | requested → load event | vs floor | start-up, median of per-round ratios to the floor |",
              "|---|---|---|---|---|---|"]
    for name, _, _, _ in programs:
        f, p = m[own[name]], m[name]
        lines.append(f"| {name} | {p['requested_ms']:.0f} ms | {p['requested_ms'] / f['requested_ms']:.2f}× | "
                     f"{p['page_load_ms']:.0f} ms | {p['page_load_ms'] / f['page_load_ms']:.2f}× | "
                     f"{per_round_ratio(results[name], results[own[name]]):.2f}× |")
    lines.append("")
    for name, _, _, floor in programs:
        if floor is None:
            continue
        p, f = m[name], m[floor]
        goals = [("start-up within 1.05× of the floor", p["startup_ms"] <= 1.05 * f["startup_ms"]),
                 ("memory (both windows) within 1.3× of the floor", p["pss_mb"] <= 1.3 * f["pss_mb"]),
                 ("idle CPU at most 0.1 s per 10 s", p["idle_cpu_fine_s"] <= 0.1),
                 ("idle CPU at most 10 ms per 10 s", p["steady_cpu_s"] <= 0.010),
                 ("start-up within 0.75× of the floor", p["startup_ms"] <= 0.75 * f["startup_ms"]),
                 ("PSS (both windows) within 0.45× of the floor", p["pss_mb"] <= 0.45 * f["pss_mb"])]
        lines.append(f"{name} (against {floor}): " + "; ".join(f"{text}: {'met' if ok else 'MISSED'}" for text, ok in goals))
    if "floor confined" in results:
        lines += ["", "start-up against both floors: unconfined (WebKitGTK 4.1's default) and with WebKit's sandbox on",
                  "| program | exec → load event | vs floor (per round) | vs floor confined (per round) | "
                  "exec → requested vs floor confined (per round) |", "|---|---|---|---|---|"]
        for name, _, _, floor in programs:
            if floor is None and name != "floor confined":
                continue
            lines.append(f"| {name} | {m[name]['startup_ms']:.0f} ms | "
                         f"{per_round_ratio(results[name], results['floor']):.2f}× | "
                         f"{per_round_ratio(results[name], results['floor confined']):.2f}× | "
                         f"{per_round_ratio(results[name], results['floor confined'], 'requested_ms'):.2f}× |")
    if len(pairs) > 1:
        base = pairs[0]
        lines += ["", f"each toolkit against {base} (median of per-round ratios)",
                  "| programs | start-up | PSS | USS | idle CPU / 10 s |", "|---|---|---|---|---|"]
        for label in pairs[1:]:
            for kind in ("floor", "shell"):
                a, b = results[f"{label} {kind}"], results[f"{base} {kind}"]
                lines.append(f"| {label} {kind} / {base} {kind} | {per_round_ratio(a, b):.2f}× | "
                             f"{per_round_ratio(a, b, 'pss_mb'):.2f}× | {per_round_ratio(a, b, 'uss_mb'):.2f}× | "
                             f"{per_round_ratio(a, b, 'steady_cpu_s'):.2f}× |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--shell", help="the shell binary, built for http://127.0.0.1:PORT/")
    parser.add_argument("--floor", help="the floor program")
    parser.add_argument("--pair", nargs=3, action="append", default=[], metavar=("LABEL", "SHELL", "FLOOR"),
                        help="a shell build and the floor of its toolkit (e.g. gtk3 and gtk4), measured in the same "
                             "rounds as the others, the shell against its own floor")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=BINARY",
                        help="another shell build to measure in the same rounds (e.g. before a change)")
    parser.add_argument("--confined-floor", action="store_true",
                        help="also the floor with its web process in WebKit's sandbox (GTK 3 floor, --sandbox), "
                             "which the shells are set against too")
    parser.add_argument("--startup-only", action="store_true",
                        help="start-up figures only: each program ends once its pages have loaded (memory and CPU "
                             "are not measured), so more rounds fit in the time")
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--port", type=int, default=5191)
    parser.add_argument("--json", help="write every figure to this file")
    parser.add_argument("--verbose", action="store_true", help="let the programs' standard error through")
    args = parser.parse_args()

    site = f"http://127.0.0.1:{args.port}/"
    programs = programs_of(args, site)

    reports = Reports()
    server = serve(args.port, reports)
    results = {name: [] for name, _, _, _ in programs}
    print(f"start-up benchmark: {args.rounds} rounds, {', '.join(n for n, _, _, _ in programs)}; page {site}",
          flush=True)
    try:
        for round_no in range(args.rounds):
            # Alternate the order so no program always runs first.
            order = programs if round_no % 2 == 0 else programs[::-1]
            for name, command, pages, _ in order:
                figures = run_once(command, pages, reports, args.verbose, args.startup_only)
                results[name].append(figures)
                print(f"  round {round_no + 1} {name:>10}: start-up {figures['startup_ms']:6.0f} ms "
                      f"(requested {figures['requested_ms']:4.0f} + page {figures['page_load_ms']:4.0f})  "
                      f"PSS {figures['pss_mb']:5.0f} MB  USS {figures['uss_mb']:5.0f} MB  RSS {figures['rss_mb']:5.0f} MB  "
                      f"idle CPU {figures['idle_cpu_fine_s'] * 1000:6.1f} ms, steady {figures['steady_cpu_s'] * 1000:5.1f} ms  ({len(figures['processes'])} processes: "
                      f"{' '.join(figures['processes'])})", flush=True)
    finally:
        server.shutdown()

    print()
    print(report(programs, results, args.rounds, [label for label, _, _ in args.pair]))
    if args.json:
        Path(args.json).write_text(json.dumps({"rounds": args.rounds,
                                               "floors": {name: floor for name, _, _, floor in programs},
                                               "results": results}, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
