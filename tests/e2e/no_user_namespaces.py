#!/usr/bin/env python3
"""Runs a command as an ordinary user on a machine that allows no user namespaces, as in a
container that forbids them: usage: no_user_namespaces.py UID COMMAND...

A user namespace of its own (every user and group mapped to itself) whose limit of further user
namespaces is 0; the command runs in it as UID, without privileges, so bubblewrap cannot make the
namespaces of a sandbox. The machine's own limit is left alone. Needs root; exits with the
command's status.
"""

import ctypes
import os
import sys

CLONE_NEWUSER = 0x10000000
IDS = "0 0 65536\n"


def main():
    uid, command = int(sys.argv[1]), sys.argv[2:]
    libc = ctypes.CDLL(None, use_errno=True)
    ready_r, ready_w = os.pipe()
    mapped_r, mapped_w = os.pipe()
    child = os.fork()
    if child == 0:
        if libc.unshare(CLONE_NEWUSER) != 0:
            os.write(2, f"no_user_namespaces: unshare: {os.strerror(ctypes.get_errno())}\n".encode())
            os._exit(127)
        os.write(ready_w, b"1")
        os.read(mapped_r, 1)
        with open("/proc/sys/user/max_user_namespaces", "w") as limit:
            limit.write("0")
        os.setgroups([])
        os.setresgid(uid, uid, uid)
        os.setresuid(uid, uid, uid)
        os.execvp(command[0], command)
    os.read(ready_r, 1)
    for name, text in (("uid_map", IDS), ("setgroups", "allow\n"), ("gid_map", IDS)):
        with open(f"/proc/{child}/{name}", "w") as f:
            f.write(text)
    os.write(mapped_w, b"1")
    _, status = os.waitpid(child, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
