#!/usr/bin/env python3
"""Gesture latency of the real shell under Xvfb: from the Fn-role key's X event to the quick
page's listener.

  tap      key release -> "quick:tap" in the page (panel hidden before each round)
  release  key release -> "quick:release" in the page (after a hold; panel shown)
  hold     key press -> "quick:hold" in the page, minus the 250 ms hold threshold
           (panel hidden before each round)
  first tap after a cold start
           key release -> "quick:tap" for the first tap of a freshly started shell, once both of
           its pages have loaded and the quick page listens: the panel's first showing (its
           window mapped and its view drawn for the first time) is in it

The keys are sent with XTest from this process (a timestamp right before each XFlush); the page
stamps each event with performance.timeOrigin + performance.now(). Both are the machine's clock.
It measures and prints p50 and p99; it asserts nothing.

  python3 bench/gestures/gesture_latency.py --shell <build>/tests/e2e/kestrin-e2e-quick [--rounds 50]
"""

import argparse
import ctypes
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from harness import Desktop, Site, wait_until  # noqa: E402

HOLD_THRESHOLD_MS = 250.0
FN_KEYSYM = 0xFF67  # XK_Menu, the Fn-role key of the default build

LISTEN = """
  window.stamps = [];
  const internals = window.__KESTRIN_INTERNALS__;
  for (const event of ['quick:tap', 'quick:hold', 'quick:release']) {
    const handler = internals.transformCallback((e) => {
      stamps.push([e.event, performance.timeOrigin + performance.now()]);
      report({type: 'stamp', n: stamps.length});
    });
    await internals.invoke('plugin:event|listen', {event, target: {kind: 'Any'}, handler});
  }
  return true"""


class Keyboard:
    """XTest key events on the benchmark's own X connection."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.fn = self.x11.XKeysymToKeycode(self.display, FN_KEYSYM)

    def fn_key(self, down):
        """Sends the Fn-role key's press or release; returns the wall-clock time it was sent, ms."""
        self.xtst.XTestFakeKeyEvent(self.display, self.fn, 1 if down else 0, 0)
        sent = time.time() * 1000.0
        self.x11.XFlush(self.display)
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.display)


def percentile(values, p):
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, round(p / 100.0 * (len(ordered) - 1))))
    return ordered[index]



class QuickStamps:
    """The quick page's event stamps, read one at a time, and the panel hidden between rounds."""

    def __init__(self, site):
        self.site = site
        self.count = 0

    def next(self):
        self.count += 1
        n = self.count
        self.site.wait_report(lambda r: r.get("type") == "stamp" and r.get("n") == n,
                              what=f"event {n} in the quick page")
        return self.site.run_in("quick", f"return stamps[{n - 1}]")["value"]

    def hide(self):
        self.site.run_in("quick", "return await invoke('hide_quick')")
        wait_until(lambda: self.site.run_in("quick", "return document.visibilityState")["value"] == "hidden",
                   what="the panel to hide")

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--shell", required=True, help="a test shell built for the site port")
    parser.add_argument("--port", type=int, default=5185, help="the site port the shell was built for")
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--cold-starts", type=int, default=10, help="fresh shells for the first-tap figure")
    args = parser.parse_args()

    desktop = Desktop()
    site = Site(args.port)
    shell = None
    keyboard = None
    try:
        shell = desktop.start([args.shell])
        site.wait_loaded("quick")
        site.wait_loaded("main")
        site.run_in("quick", LISTEN)
        keyboard = Keyboard(desktop.display)
        stamps = QuickStamps(site)
        next_stamp, hide = stamps.next, stamps.hide

        results = {"tap": [], "hold": [], "release": [], "cold": []}
        for _ in range(args.rounds):
            hide()
            keyboard.fn_key(True)
            time.sleep(0.05)
            sent = keyboard.fn_key(False)
            name, at = next_stamp()
            assert name == "quick:tap", name
            results["tap"].append(at - sent)

            hide()
            sent = keyboard.fn_key(True)
            name, at = next_stamp()
            assert name == "quick:hold", name
            results["hold"].append(at - sent - HOLD_THRESHOLD_MS)
            sent = keyboard.fn_key(False)
            name, at = next_stamp()
            assert name == "quick:release", name
            results["release"].append(at - sent)
            time.sleep(0.05)

        # The first tap of fresh shells: each one started, loaded and listening, then tapped once.
        for _ in range(args.cold_starts):
            keyboard.close()
            keyboard = None
            shell.stop()
            shell = None
            with site._lock:
                site.reports.clear()
            site.scripts.clear()
            stamps.count = 0
            shell = desktop.start([args.shell])
            site.wait_loaded("quick")
            site.wait_loaded("main")
            site.run_in("quick", LISTEN)
            keyboard = Keyboard(desktop.display)
            keyboard.fn_key(True)
            time.sleep(0.05)
            sent = keyboard.fn_key(False)
            name, at = next_stamp()
            assert name == "quick:tap", name
            results["cold"].append(at - sent)

        print(f"gesture latency, {args.rounds} rounds each ({args.cold_starts} fresh shells for the first tap), "
              "key event -> quick page listener (ms)")
        labels = {"tap": "tap (from key release, panel hidden)",
                  "release": "release (from key release, panel shown)",
                  "hold": "hold (past the 250 ms threshold, from key press, panel hidden)",
                  "cold": "first tap after a cold start (from key release, first showing)"}
        for kind in ("tap", "release", "hold", "cold"):
            values = results[kind]
            print(f"  {labels[kind]:<66} p50 {percentile(values, 50):7.2f}  p99 {percentile(values, 99):7.2f}"
                  f"  min {min(values):7.2f}  max {max(values):7.2f}  mean {statistics.mean(values):7.2f}")
        # WebKit gives performance.timeOrigin as an approximate wall time: the page's clock may sit
        # up to about a millisecond off this process's, which a negative minimum shows.
        print("  (the page's clock origin is approximate, to about 1 ms; figures below that are noise)")
    finally:
        if keyboard:
            keyboard.close()
        if shell:
            shell.stop()
        site.close()
        desktop.close()


if __name__ == "__main__":
    main()
