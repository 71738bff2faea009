"""A long day in a few minutes: the real shell under Xvfb doing, in a loop, what a pathologist's
day does to it, while the whole process tree's memory and the shell's file descriptors and
threads are sampled every 10 s.

Each round: a reload of the main page and two in-site navigations; 200 page calls; 100 events
emitted by the page to its own listener; quick-panel gestures with the Fn-role key (tap, hold
and release) and the page hiding the panel; one sign-in through the loopback relay; one report
downloaded into the Downloads folder (then removed, as the user would file it away).

Reported: PSS and anonymous memory of the process tree (shell, web and network processes; PSS
moves with what other programs share of the same libraries, anonymous memory does not), the
shell's fds and threads, at the first sample after warm-up and at the end, and the growth per
hour fitted over the samples after warm-up. It measures; it asserts nothing about time.
"""

import argparse
import http.client
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from harness import Desktop, Site, wait_until  # noqa: E402

PORT = 5193
FN = "Menu"

LISTEN = """
window.soak = { seen: new Set() };
const internals = window.__KESTRIN_INTERNALS__;
const handler = internals.transformCallback((e) => { window.soak.seen.add(e.payload.i); });
await invoke("plugin:event|listen", { event: "soak", target: { kind: "Any" }, handler });
return true;
"""

QUICK_LISTEN = """
window.soak = { gestures: [] };
const internals = window.__KESTRIN_INTERNALS__;
for (const name of ["quick:tap", "quick:hold", "quick:release", "quick:cancel"]) {
  const handler = internals.transformCallback((e) => { window.soak.gestures.push(e.event); });
  await invoke("plugin:event|listen", { event: name, target: { kind: "Any" }, handler });
}
return true;
"""

CALLS = """
for (let i = 0; i < 200; i++) await invoke("plugin:app|name");
return true;
"""

EMIT = """
window.soak.seen.clear();
for (let i = 0; i < 100; i++) await invoke("plugin:event|emit", { event: "soak", payload: { i, text: "x".repeat(256) } });
for (let t = 0; t < 200 && window.soak.seen.size < 100; t++) await new Promise((r) => setTimeout(r, 10));
return window.soak.seen.size;
"""

SIGN_IN = """return await invoke("plugin:oauth|start", {});"""

REPORT = """
const { saveReport } = await import("/boundary/report.js");
return saveReport("soak-report.pdf", "soak %d").text.length;
"""


# --- the process tree --------------------------------------------------------------------------

def parent_of(pid):
    try:
        text = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    return int(text[text.rindex(")") + 2:].split()[1])


def tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            ppid = parent_of(int(entry))
            if ppid is not None:
                children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def anonymous_mb(pids):
    """Anonymous memory (heaps, stacks, JIT code) of the processes, in MB: unlike PSS it does not
    move when other programs map the same libraries, so it shows what the shell itself holds."""
    total = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Anonymous:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0


def pss_mb(pids):
    total = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0


def fds(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def threads(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("Threads:"):
            return int(line.split()[1])
    return 0


def size_of(path):
    try:
        return path.stat().st_size
    except OSError:
        return None


def slope_per_hour(samples):
    """Theil-Sen slope of (seconds, value) pairs, per hour: the median of the pairwise slopes, so a
    collection pass of the JavaScript heap (a dip of tens of MB for a sample or two) does not tilt it."""
    slopes = sorted((v2 - v1) / (t2 - t1) for i, (t1, v1) in enumerate(samples)
                    for (t2, v2) in samples[i + 1:] if t2 > t1)
    return slopes[len(slopes) // 2] * 3600 if slopes else 0.0


# --- one round of the day --------------------------------------------------------------------

def browser(port):
    """The sign-in's arrival in the browser and the page's callback, as a browser makes them."""
    for headers in ({}, {"Full-Url": f"http://127.0.0.1:{port}/cb?code=1"}):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        conn.request("GET", "/cb?code=1", headers=headers)
        try:
            conn.getresponse().read()
        except (http.client.RemoteDisconnected, ConnectionResetError):
            pass
        conn.close()


class Day:
    def __init__(self, desktop, site, shell):
        self.desktop, self.site, self.shell = desktop, site, shell
        self.downloads = Path(desktop.home) / "Downloads"
        self.round = 0
        self.verbose = bool(os.environ.get("SOAK_VERBOSE"))

    def run_in(self, page, source, timeout=30):
        # A script queued just as a page navigates can be taken by the poll of the document that
        # is going away; it is queued again rather than ending the day.
        for attempt in range(3):
            try:
                return self.site.run_in(page, source, timeout=timeout)
            except AssertionError:
                if attempt == 2:
                    raise
        return None

    def _count_loaded(self, page):
        return len([r for r in self.site.reports_of("loaded") if r.get("page") == page])

    def navigate(self, script, page, origin="main"):
        # Like run_in's scripts, a navigation queued just as the page's previous document goes
        # away can be taken by that document's poll and never run: it is queued again.
        before = self._count_loaded(page)
        for attempt in range(3):
            self.site.post(origin, script)
            try:
                wait_until(lambda: self._count_loaded(page) > before, timeout=10 if attempt < 2 else 30,
                           what=f"{page} to load", interval=0.02)
                return
            except AssertionError:
                if attempt == 2:
                    raise

    def run(self):
        self.round += 1
        if self.verbose: print(f"round {self.round}", flush=True)
        # Reload and navigate within the site; each new document listens again.
        self.navigate("location.reload(); return true", "main")
        self.navigate("location.href = '/soak/a'; return true", "/soak/a")
        self.navigate("location.href = '/'; return true", "main", origin="/soak/a")
        self.run_in("main", LISTEN)
        self.run_in("main", CALLS, timeout=120)
        got = self.run_in("main", EMIT, timeout=120)["value"]
        assert got == 100, f"events lost: {got} of 100"
        # Gestures: a tap, a hold and its release; the page hides the panel again.
        self.run_in("quick", "window.soak.gestures.length = 0; return true")
        self.desktop.run(["xdotool", "key", FN])
        self.desktop.run(["xdotool", "keydown", FN])
        time.sleep(0.4)
        self.desktop.run(["xdotool", "keyup", FN])
        wait_until(lambda: len(self.run_in("quick", "return window.soak.gestures")["value"]) >= 3,
                   what="the gestures in the quick page")
        self.run_in("quick", "return await invoke('hide_quick')")
        # A sign-in.
        port = self.run_in("main", SIGN_IN)["value"]
        browser(port)
        # A report, filed away once written.
        length = self.run_in("main", REPORT % self.round)["value"]
        report = self.downloads / "soak-report.pdf"
        wait_until(lambda: size_of(report) == length, what="the report in Downloads")
        for leftover in self.downloads.iterdir():
            leftover.unlink()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--shell", required=True)
    parser.add_argument("--minutes", type=float, default=20.0)
    parser.add_argument("--warmup-minutes", type=float, default=3.0)
    parser.add_argument("--interval", type=float, default=10.0)
    args = parser.parse_args()

    desktop = Desktop(window_manager=True)
    (Path(desktop.home) / "Downloads").mkdir(exist_ok=True)
    site = Site(PORT)
    # Pages cut their waiting polls short on every navigation; that is expected here.
    site.server.handle_error = lambda request, address: None
    shell = desktop.start([args.shell])
    try:
        site.wait_loaded("main")
        site.wait_loaded("quick")
        site.run_in("quick", QUICK_LISTEN)
        day = Day(desktop, site, shell)
        samples = []  # (seconds since start, pss, fds, threads, rounds, anonymous)
        start = time.monotonic()
        next_sample = start
        end = start + args.minutes * 60
        print("   time  rounds   PSS (MB)  anon (MB)  fds  threads", flush=True)
        while True:
            now = time.monotonic()
            if now >= next_sample:
                pids = tree(shell.pid)
                sample = (now - start, pss_mb(pids), fds(shell.pid), threads(shell.pid), day.round,
                          anonymous_mb(pids))
                samples.append(sample)
                print(f"{sample[0]:6.0f} s  {sample[4]:6d}  {sample[1]:9.1f}  {sample[5]:9.1f}  {sample[2]:3d}  "
                      f"{sample[3]:7d}", flush=True)
                next_sample += args.interval
            if now >= end:
                break
            day.run()
            # The site keeps every report it got; a day's worth would only slow the harness.
            with site._lock:
                site.reports[:] = [r for r in site.reports if r.get("type") == "loaded"][-50:]
                site.requests.clear()
    finally:
        shell.stop()
        site.close()
        desktop.close()

    warm = [s for s in samples if s[0] >= args.warmup_minutes * 60]
    if len(warm) < 2:
        print("too short a run for a figure after warm-up")
        return
    first, last = warm[0], warm[-1]
    hours = (last[0] - first[0]) / 3600
    rounds_per_hour = (last[4] - first[4]) / hours if hours else 0
    print()
    print(f"rounds: {samples[-1][4]} in {samples[-1][0] / 60:.1f} min ({rounds_per_hour:.0f} per hour after warm-up)")
    print("| measure | after warm-up | at the end | growth per hour (Theil-Sen) |")
    print("|---|---:|---:|---:|")
    print(f"| PSS, whole tree | {first[1]:.1f} MB | {last[1]:.1f} MB | {slope_per_hour([(s[0], s[1]) for s in warm]):+.1f} MB |")
    print(f"| anonymous memory, whole tree | {first[5]:.1f} MB | {last[5]:.1f} MB | "
          f"{slope_per_hour([(s[0], s[5]) for s in warm]):+.1f} MB |")
    print(f"| shell's fds | {first[2]} | {last[2]} | {slope_per_hour([(s[0], s[2]) for s in warm]):+.1f} |")
    print(f"| shell's threads | {first[3]} | {last[3]} | {slope_per_hour([(s[0], s[3]) for s in warm]):+.1f} |")
    baseline_fds, baseline_threads = samples[0][2], samples[0][3]
    print(f"(at the first sample: {baseline_fds} fds, {baseline_threads} threads)")


if __name__ == "__main__":
    main()
