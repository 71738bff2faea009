#!/usr/bin/env python3
"""Memory under a flood of page calls posted without the bridge key: a page of the site posts N
such calls (200,000 by default), then one real call as a barrier; the shell's memory (its own
process, and the whole process tree with the web and network processes) is read before and after
from /proc/<pid>/smaps_rollup. A dropped call must cost nothing once it is dropped.

usage: wrong_key_flood.py --shell <kestrin-bench-bridge> [--calls N] [--rounds R]
"""

import argparse
import json
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))
from harness import Desktop  # noqa: E402

sys.path.insert(0, str(HERE.parent))
from page_server import PageServer  # noqa: E402

PORT = 5190  # the bench shell is built for http://127.0.0.1:5190/

PAGE = b"""<!doctype html><meta charset="utf-8"><title>Wrong-key flood</title>
<script>
  // Asks the server how many wrong-key calls to post, posts them in batches (a timer turn between
  // batches lets the shell keep up), then makes one real call, which the shell answers only after
  // every earlier message, and says so.
  (async () => {
    const handler = window.webkit.messageHandlers.kestrin;
    const settled = { answered: 0, rejected: 0 };
    for (;;) {
      const { calls } = await (await fetch("/next")).json();
      if (calls < 0) break;
      // Framed as the bridge script frames its calls, with a key that is not the run's.
      const message = '{"key":"' + "0".repeat(64) + '","cmd":"plugin:app|name","args":{}}';
      for (let i = 0; i < calls; i++) {
        handler.postMessage(message).then(() => settled.answered++, () => settled.rejected++);
        if (i % 2000 === 1999) await new Promise((r) => setTimeout(r, 0));
      }
      const answer = await window.__KESTRIN_INTERNALS__.invoke("plugin:app|name", {});
      await new Promise((r) => setTimeout(r, 200));
      await fetch("/done", { method: "POST", body: JSON.stringify({ calls, answer, settled }) });
    }
  })();
</script>"""


class Server(PageServer):
    """The page asks /next how many calls to post (it waits there for the next flood) and posts
    to /done when they are handled."""

    def __init__(self):
        self.plan = []
        super().__init__(PORT, PAGE, answers={"/next": self._next}, posts={"/done": self._done})

    def _next(self):
        with self.done:
            self.done.wait_for(lambda: self.plan)
            return {"calls": self.plan.pop(0)}

    def _done(self, body):
        with self.done:
            self.results.append(json.loads(body))
            self.done.notify_all()

    def flood(self, calls, timeout=900):
        with self.done:
            count = len(self.results)
            self.plan.append(calls)
            self.done.notify_all()
            if not self.done.wait_for(lambda: len(self.results) > count, timeout):
                raise RuntimeError("the page did not finish its calls")
            return self.results[count]

    def close(self):
        with self.done:
            self.plan.append(-1)
            self.done.notify_all()
        super().close()


def memory_kib(pid):
    """RSS and PSS of one process, in KiB."""
    values = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        parts = line.split()
        if parts and parts[0] in ("Rss:", "Pss:"):
            values[parts[0][:-1]] = int(parts[1])
    return values["Rss"], values["Pss"]


def tree(pid):
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    return [pid] + [int(c) for c in children]


def measure(pid):
    own = memory_kib(pid)
    total = [0, 0]
    for p in tree(pid):
        try:
            rss, pss = memory_kib(p)
        except (FileNotFoundError, ProcessLookupError, KeyError):
            continue
        total[0] += rss
        total[1] += pss
    return own, tuple(total)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shell", required=True)
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    server = Server()
    desktop = Desktop(window_manager=False, session_bus=True)
    try:
        shell = desktop.start([args.shell])
        try:
            # Warm-up: the first calls grow the allocators' pools, which then stay.
            result = server.flood(5000)
            rows = [("after 5,000 calls (start)", measure(shell.pid), result)]
            for n in range(args.rounds):
                result = server.flood(args.calls)
                rows.append((f"after {(n + 1) * args.calls:,} more", measure(shell.pid), result))
            lines = len([l for l in shell.stderr() if "wrong bridge key" in l])
        finally:
            shell.stop()
    finally:
        desktop.close()
        server.close()

    print(f"wrong-key calls posted by one page, {args.rounds} floods of {args.calls:,}")
    print(f"{'':28} {'shell RSS':>10} {'shell PSS':>10} {'tree RSS':>10} {'tree PSS':>10}  page saw")
    base = rows[0][1]
    for name, ((rss, pss), (trss, tpss)), result in rows:
        print(f"{name:28} {rss / 1024:8.1f}MB {pss / 1024:8.1f}MB {trss / 1024:8.1f}MB {tpss / 1024:8.1f}MB"
              f"  answered {result['settled']['answered']}, rejected {result['settled']['rejected']}")
    # The first flood takes the allocators and the JavaScript heap of the shell to their working
    # size; what a further flood adds is what each dropped call keeps.
    (rss1, _), (_, tpss1) = rows[1][1]
    (rss, _), (_, tpss) = rows[-1][1]
    calls = args.calls * (args.rounds - 1)
    if calls:
        print(f"kept per dropped call after the first flood: shell RSS {(rss - rss1) * 1024 / calls:.0f} B,"
              f" tree PSS {(tpss - tpss1) * 1024 / calls:.0f} B")
    print(f"stderr lines about dropped calls: {lines}")

if __name__ == "__main__":
    main()
