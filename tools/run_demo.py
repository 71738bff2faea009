"""Runs the development shell on demo/: serves the demo on 127.0.0.1:5180 and launches the shell.

On a display, the shell runs until you quit it (Kestrin > Quit, or Control+Q). Without one, it
runs under Xvfb, saves a screenshot of the screen once both pages have loaded, prints the path
and exits 0.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import demo_server  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent


def wait_for_pages(timeout=60):
    wanted = {"/main.js", "/quick.js"}
    deadline = time.monotonic() + timeout
    with demo_server.DemoHandler.requested_changed:
        while not wanted <= demo_server.DemoHandler.requested:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            demo_server.DemoHandler.requested_changed.wait(left)
    return True


def headless(shell):
    number = next(n for n in range(99, 60, -1) if not Path(f"/tmp/.X11-unix/X{n}").exists())
    display = f":{number}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, NO_AT_BRIDGE="1")
    processes = [xvfb]
    try:
        for _ in range(200):
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                break
            time.sleep(0.05)
        if shutil.which("openbox"):
            processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        app = subprocess.Popen(["dbus-run-session", "--", shell], env=env, start_new_session=True)
        processes.append(app)
        if not wait_for_pages():
            print("the demo pages did not load within a minute", file=sys.stderr)
            return 1
        time.sleep(2)  # let the page paint
        shot = Path(tempfile.gettempdir()) / "kestrin-demo.png"
        subprocess.run(["import", "-window", "root", str(shot)], env=env, check=True)
        print(f"no display: ran the shell under Xvfb; screenshot saved to {shot}")
        return 0
    finally:
        for p in reversed(processes):
            if p.poll() is None:
                if p is processes[-1] and len(processes) > 1:
                    os.killpg(p.pid, signal.SIGTERM)
                else:
                    p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()


def main():
    shell = str(ROOT / "build" / "dev" / "kestrin")
    server = demo_server.serve(5180, quiet=not os.environ.get("DISPLAY"))
    try:
        if not os.environ.get("DISPLAY"):
            return headless(shell)
        print("serving demo/ on http://127.0.0.1:5180/ and starting the shell")
        return subprocess.call([shell])
    finally:
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())
