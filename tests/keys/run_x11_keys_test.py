#!/usr/bin/env python3
"""Key observation and global shortcuts against a real X server.

Starts its own Xvfb (display :60-:79), runs x11_keys_probe under it, types with xdotool and
compares what the probe printed. Each step ends with a mark: xdotool has exited (its exit syncs
with the server), the probe is told "mark N" and answers it once everything that the step caused
has been handled, so a step's lines are exactly the ones before its mark.

Usage: run_x11_keys_test.py PATH_TO_x11_keys_probe
"""
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

OVERALL_TIMEOUT = 120  # seconds for the whole run; nothing waits on a fixed delay

FN = 0x800000
SHIFT, CONTROL, OPTION, COMMAND = 0x20000, 0x40000, 0x80000, 0x100000
CAPS = 0x10000
OTHER_MODIFIERS = SHIFT | CONTROL | OPTION | COMMAND

deadline = time.monotonic() + OVERALL_TIMEOUT
failures = []


def remaining():
    left = deadline - time.monotonic()
    if left <= 0:
        raise TimeoutError("the run took longer than %d s" % OVERALL_TIMEOUT)
    return left


def check(what, got, expected):
    if got == expected:
        print("ok   %s" % what)
    else:
        print("FAIL %s\n     expected %r\n     got      %r" % (what, expected, got))
        failures.append(what)


def start_xvfb():
    """The first free display of :60-:79, once it accepts connections."""
    for number in range(60, 80):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        ready_read, ready_write = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             "-displayfd", str(ready_write)],
            pass_fds=[ready_write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ready_write)
        with os.fdopen(ready_read) as ready:
            announced = ready.readline().strip()  # written when ready; empty if it died
        if announced:
            return server, ":%d" % number
        server.wait()
    raise RuntimeError("no free X display in :60-:79")


class Probe:
    def __init__(self, path, env):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1, env=env)
        self.errors = []
        threading.Thread(target=lambda: self.errors.extend(self.process.stderr), daemon=True).start()
        self.lines = queue.Queue()
        self.marks = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def until(self, predicate):
        """The lines before the first one that satisfies predicate, and that line."""
        seen = []
        while True:
            line = self.lines.get(timeout=remaining())
            if line is None:
                raise RuntimeError("the probe ended (status %s) after %r"
                                   % (self.process.wait(), seen))
            if predicate(line):
                return seen, line
            seen.append(line)

    def step(self, env, *xdotool):
        """Runs xdotool, then returns every line the probe printed for it."""
        if xdotool:
            subprocess.run(["xdotool", *xdotool], env=env, check=True, timeout=remaining())
        self.marks += 1
        mark = "mark %d" % self.marks
        self.process.stdin.write(mark + "\n")
        self.process.stdin.flush()
        seen, _ = self.until(lambda line: line == mark)
        return seen

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()  # the probe quits at the end of its input
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def keys(lines):
    return [line for line in lines if line.startswith("key ")]


def shortcuts(lines):
    return [line for line in lines if line.startswith("shortcut ")]


def flags_line(flags, where="global"):
    return "key %s 12 0x%x" % (where, flags)


def down_line(flags, where="global"):
    return "key %s 10 0x%x" % (where, flags)


def run(probe_path, env):
    probe = Probe(probe_path, env)
    try:
        startup, ready = probe.until(lambda line: line.startswith("ready "))
        taken = "error shortcut Control+Alt+K is already taken by another application"
        check("registrations at start", startup, [
            "other Control+Alt+K ok",
            "register Control+Shift+Space ok null",
            "register ctrl+shift+space error shortcut ctrl+shift+space is already registered"
            " by this application",
            "register Control+Alt+K " + taken,
            "register Control+Shift+Nope error invalid accelerator \"Control+Shift+Nope\":"
            " unknown key Nope",
            "register_all Control+Shift+U,Control+Alt+K " + taken,
            "is_registered Control+Shift+U ok false",
            "register Control+Shift+J ok null",
            "unregister Control+Shift+J ok null",
            "other Control+Shift+J ok",
            "is_registered Control+Shift+Space ok true",
        ])
        fields = dict(field.split("=", 1) for field in ready.split()[1:])
        window, guarded = fields["window"], fields["guarded"]

        # --- the key watch, focus elsewhere: the global monitor -------------------------------
        check("Fn-role key press and release",
              keys(probe.step(env, "keydown", "Menu", "keyup", "Menu")),
              [flags_line(FN), flags_line(0)])
        check("Shift while the Fn-role key is down",
              keys(probe.step(env, "keydown", "Menu", "keydown", "shift", "keyup", "shift",
                              "keyup", "Menu")),
              [flags_line(FN), flags_line(FN | SHIFT), flags_line(FN), flags_line(0)])
        check("a letter is one key down",
              keys(probe.step(env, "key", "a")), [down_line(0)])
        check("a letter while the Fn-role key is down",
              keys(probe.step(env, "keydown", "Menu", "key", "a", "keyup", "Menu")),
              [flags_line(FN), down_line(FN), flags_line(0)])
        check("Alt is Option",
              keys(probe.step(env, "keydown", "alt", "key", "a", "keyup", "alt")),
              [flags_line(OPTION), down_line(OPTION), flags_line(0)])
        check("Super is Command",
              keys(probe.step(env, "keydown", "super", "key", "a", "keyup", "super")),
              [flags_line(COMMAND), down_line(COMMAND), flags_line(0)])

        caps = keys(probe.step(env, "keydown", "Menu", "key", "Caps_Lock", "keyup", "Menu"))
        check("Caps Lock toggled while the Fn-role key is down",
              caps, [flags_line(FN), flags_line(FN | CAPS), flags_line(CAPS)])
        flag_words = [int(line.split()[3], 16) for line in caps]
        check("Caps Lock: no key down, no other modifier",
              ([line for line in caps if line.split()[2] != "12"],
               [word & OTHER_MODIFIERS for word in flag_words]),
              ([], [0] * len(flag_words)))

        # --- shortcut grabs -------------------------------------------------------------------
        pressed_released = ["shortcut pressed 3 Space", "shortcut released 3 Space"]
        check("Control+Shift+Space with Caps Lock on",
              shortcuts(probe.step(env, "key", "ctrl+shift+space")), pressed_released)
        probe.step(env, "key", "Caps_Lock")
        check("Control+Shift+Space with Num Lock on",
              shortcuts(probe.step(env, "key", "Num_Lock", "key", "ctrl+shift+space",
                                   "key", "Num_Lock")),
              pressed_released)
        extra = probe.step(env, "key", "ctrl+shift+alt+space")
        check("Control+Shift+Alt+Space is another shortcut", shortcuts(extra), [])
        check("Control+Shift+Alt+Space still reaches the monitor",
              down_line(CONTROL | SHIFT | OPTION) in keys(extra), True)
        check("Control+Shift+Super+Space is another shortcut",
              shortcuts(probe.step(env, "key", "ctrl+shift+super+space")), [])
        check("Control+Space is another shortcut",
              shortcuts(probe.step(env, "key", "ctrl+space")), [])
        check("releasing the modifiers first still releases the shortcut",
              shortcuts(probe.step(env, "keydown", "ctrl+shift+space", "keyup", "ctrl",
                                   "keyup", "shift", "keyup", "space")),
              pressed_released)
        check("Control+Shift+Space pressed twice",
              shortcuts(probe.step(env, "key", "ctrl+shift+space", "key", "ctrl+shift+space")),
              pressed_released * 2)
        check("an unregistered shortcut is gone",
              shortcuts(probe.step(env, "key", "ctrl+shift+j")), [])

        # --- the shell's own window focused: the local monitor, and the window keeps its keys --
        focus = probe.step(env, "windowfocus", "--sync", window)
        if "active 1" not in focus:
            focus += probe.until(lambda line: line == "active 1")[0]
        typed = probe.step(env, "key", "b")
        check("a letter typed into an own window: local monitor",
              keys(typed), [down_line(0, "local")])
        check("a letter typed into an own window: the window gets it",
              [line for line in typed if line.startswith("window-key ")], ["window-key b"])
        fn_typed = probe.step(env, "keydown", "Menu", "keyup", "Menu")
        check("the Fn-role key in an own window: local monitor",
              keys(fn_typed), [flags_line(FN, "local"), flags_line(0, "local")])
        check("the Fn-role key in an own window: the window gets it",
              [line for line in fn_typed if line.startswith("window-key ")], ["window-key Menu"])

        # --- a window whose pages the gesture keys never reach ---------------------------------
        def page_keys(lines):
            return [line for line in lines if line.startswith("page-key ")]

        focus = probe.step(env, "windowfocus", "--sync", guarded)
        if "guarded-active 1" not in focus:
            probe.until(lambda line: line == "guarded-active 1")
        check("a letter reaches the page",
              page_keys(probe.step(env, "key", "b")), ["page-key pressed b", "page-key released b"])
        fn_guarded = probe.step(env, "keydown", "Menu", "keyup", "Menu")
        check("the Fn-role key never reaches the page", page_keys(fn_guarded), [])
        check("the Fn-role key kept from the page still reaches the monitor",
              keys(fn_guarded), [flags_line(FN, "local"), flags_line(0, "local")])
        check("the Fn-role key with Shift held: the page gets Shift alone",
              page_keys(probe.step(env, "keydown", "shift", "key", "Menu", "keyup", "shift")),
              ["page-key pressed Shift_L", "page-key released Shift_L"])
        # Pressed in another window, released in this one: the release alone is kept back too.
        probe.step(env, "windowfocus", "--sync", window, "keydown", "Menu")
        focus = probe.step(env, "windowfocus", "--sync", guarded)
        if "guarded-active 1" not in focus:
            probe.until(lambda line: line == "guarded-active 1")
        check("the Fn-role key released in the page's window, pressed elsewhere",
              page_keys(probe.step(env, "keyup", "Menu")), [])
        focus = probe.step(env, "windowfocus", "--sync", window)
        if "active 1" not in focus:
            probe.until(lambda line: line == "active 1")

        # --- the key watch's own X connection lost: one line, and the process runs on --------
        probe.process.stdin.write("cut\n")
        probe.process.stdin.flush()
        _, cut = probe.until(lambda line: line.startswith("cut "))
        check("the key watch's connection found and cut", cut, "cut 1")
        after = probe.step(env, "key", "Menu", "key", "b")
        check("after the loss: no key events, the window still gets its keys",
              [line for line in after if not line.startswith(("active ", "guarded-active "))],
              ["window-key Menu", "window-key b"])
        check("after the loss: the probe still runs", probe.process.poll(), None)
        probe.step(env)
        # The reason depends on how the loss is noticed first: a hang-up, or an I/O error.
        check("after the loss: one line on standard error",
              [line.startswith("kestrin: the key watch lost its X connection (") and
               line.rstrip("\n").endswith("); the Fn key has no effect from now on")
               for line in probe.errors], [True])
    finally:
        probe.close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit("%s is missing (Debian packages xvfb and xdotool)" % tool)
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        # The pointer away from the probe's window, so that no focus follows it there.
        subprocess.run(["xdotool", "mousemove", "1900", "1000"], env=env, check=True, timeout=30)
        run(sys.argv[1], env)
    finally:
        server.terminate()
        server.wait()
    if failures:
        sys.exit("%d check(s) failed: %s" % (len(failures), "; ".join(failures)))
    print("all checks passed")


if __name__ == "__main__":
    main()
