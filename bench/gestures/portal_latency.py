#!/usr/bin/env python3
"""Gesture latency of the Wayland path: from the desktop portal's Activated / Deactivated signal
to the quick page's listener, beside the X11 path's figure in the same shell.

The real shell runs under Xvfb told its session is Wayland (XDG_SESSION_TYPE=wayland), with the
tests' own portal on the session bus (tests/e2e/shortcut_portal.py); the portal stamps each signal
with the wall clock right before sending it, the page stamps each event with performance.timeOrigin
+ performance.now(). For the X11 figures the same shell gets the Fn-role key through XTest, as in
gesture_latency.py.

  tap      Deactivated (key release) -> "quick:tap" (panel hidden before each round)
  hold     Activated (key press) -> "quick:hold", minus the 250 ms hold threshold (panel hidden)
  release  Deactivated -> "quick:release" (after a hold; panel shown)

It measures and prints p50 and p99; it asserts nothing.

  python3 bench/gestures/portal_latency.py --shell <build>/tests/e2e/kestrin-e2e-quick [--rounds 50]
"""

import argparse
import json
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
E2E = HERE.parents[1] / "tests" / "e2e"
sys.path.insert(0, str(E2E))
sys.path.insert(0, str(HERE))
from gesture_latency import HOLD_THRESHOLD_MS, LISTEN, Keyboard, QuickStamps, percentile  # noqa: E402
from harness import Desktop, Process, Site, json_records, wait_until  # noqa: E402

FN_ID = "quick-panel-fn-key"


class Portal:
    def __init__(self, desktop):
        self.process = Process(["/usr/bin/python3", str(E2E / "shortcut_portal.py"), "answer"],
                               env=desktop.env, stdin=subprocess.PIPE)
        wait_until(lambda: self.records("ready"), what="the portal")

    def records(self, kind):
        return json_records(self.process.stdout(), kind)

    def emit(self, signal):
        """Sends Activated or Deactivated of the Fn role; answers the wall-clock ms it was sent."""
        before = len(self.records("emitted"))
        self.process.proc.stdin.write((json.dumps({"op": "emit", "signal": signal, "id": FN_ID}) + "\n").encode())
        self.process.proc.stdin.flush()
        return wait_until(lambda: (lambda got: got[before]["at"] if len(got) > before else None)(
            self.records("emitted")), what="the portal's signal")

    def stop(self):
        self.process.proc.stdin.close()
        self.process.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--shell", required=True, help="a test shell built for the site port")
    parser.add_argument("--port", type=int, default=5185, help="the site port the shell was built for")
    parser.add_argument("--rounds", type=int, default=50)
    args = parser.parse_args()

    desktop = Desktop()
    site = Site(args.port)
    portal = shell = keyboard = None
    try:
        portal = Portal(desktop)
        shell = desktop.start([args.shell], env={"XDG_SESSION_TYPE": "wayland"})
        site.wait_loaded("quick")
        site.wait_loaded("main")
        site.run_in("quick", LISTEN)
        wait_until(lambda: portal.records("bind"), what="the Fn role bound")
        time.sleep(0.2)  # the binding's answer reaches the shell after the bind call itself
        keyboard = Keyboard(desktop.display)
        stamps = QuickStamps(site)
        next_stamp, hide = stamps.next, stamps.hide

        paths = {"portal": (lambda: portal.emit("Activated"), lambda: portal.emit("Deactivated")),
                 "x11": (lambda: keyboard.fn_key(True), lambda: keyboard.fn_key(False))}
        results = {(path, kind): [] for path in paths for kind in ("tap", "hold", "release")}
        for _ in range(args.rounds):
            for path, (press, release) in paths.items():
                hide()
                press()
                time.sleep(0.05)
                sent = release()
                name, at = next_stamp()
                assert name == "quick:tap", name
                results[(path, "tap")].append(at - sent)

                hide()
                sent = press()
                name, at = next_stamp()
                assert name == "quick:hold", name
                results[(path, "hold")].append(at - sent - HOLD_THRESHOLD_MS)
                sent = release()
                name, at = next_stamp()
                assert name == "quick:release", name
                results[(path, "release")].append(at - sent)
                time.sleep(0.05)

        print(f"gesture latency, {args.rounds} rounds each, alternating: the portal's signal or the X key event "
              "-> quick page listener (ms)")
        labels = {"tap": "tap (from release, panel hidden)", "hold": "hold (past the threshold, from press)",
                  "release": "release (from release, panel shown)"}
        for kind in ("tap", "hold", "release"):
            for path in paths:
                values = results[(path, kind)]
                print(f"  {path:<7}{labels[kind]:<42} p50 {percentile(values, 50):7.2f}  "
                      f"p99 {percentile(values, 99):7.2f}  min {min(values):7.2f}  max {max(values):7.2f}")
        print("  (the page's clock origin is approximate, to about 1 ms; figures below that are noise)")
    finally:
        if keyboard:
            keyboard.close()
        if shell:
            shell.stop()
        if portal:
            portal.stop()
        site.close()
        desktop.close()


if __name__ == "__main__":
    main()
