#!/usr/bin/env python3
"""The Wine prefix of one test run: made fresh before the Windows programs run,
and its server stopped and the prefix removed after them.

    wine_prefix.py create|remove --wine WINE64 --prefix DIR

The prefix's server is started persistent and kept for the whole run. Left to
itself, a server with a few programs starting and ending every second still
shuts down and restarts every few seconds, and a program started in that
moment fails with "wine client error:0: recvmsg: Connection reset by peer"
or with no word at all (about one start in 1,000 with two running side by
side).
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from conformance import run, wine_env  # noqa: E402


def server_of(wine):
    server = os.path.join(os.path.dirname(wine), "wineserver")
    if not os.access(server, os.X_OK):
        raise SystemExit(f"no wineserver beside {wine}")
    return server


def run_logged(cmd, env):
    """Runs cmd (through conformance.run, which keeps what it leaves running
    off this test's output) and gives its exit status and all it printed."""
    rc, out, err = run(cmd, env, timeout=600)
    return rc, out + err


def stop_server(wine, prefix):
    # Only this prefix's server: wineserver acts on WINEPREFIX's.
    if os.path.isdir(prefix):
        run_logged([server_of(wine), "-k"], wine_env(prefix))
        run_logged([server_of(wine), "-w"], wine_env(prefix))


def create(wine, prefix):
    env = wine_env(prefix)
    rc, said = run_logged([wine, "wineboot", "--init"], env)
    # wineboot returns before the programs it started have ended, and the
    # registry is written when its server ends: wait for that, then start
    # the run's own server for good.
    run_logged([server_of(wine), "-w"], env)
    if not os.path.isfile(os.path.join(prefix, "system.reg")):
        sys.stdout.write(said)
        return f"no Wine prefix was made in {prefix} (exit {rc})"
    rc, said = run_logged([server_of(wine), "-p"], env)
    if rc != 0:
        sys.stdout.write(said)
        return f"the Wine server of {prefix} did not start (exit {rc})"
    # The first program on a fresh server starts Wine's services, which then
    # live as long as the server: start them here rather than in a test.
    rc, said = run_logged([wine, "cmd", "/c", "exit"], env)
    if rc != 0:
        sys.stdout.write(said)
        return f"Wine could not run a program in {prefix} (exit {rc})"
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("action", choices=["create", "remove"])
    ap.add_argument("--wine", required=True)
    ap.add_argument("--prefix", required=True)
    a = ap.parse_args()

    stop_server(a.wine, a.prefix)
    shutil.rmtree(a.prefix, ignore_errors=True)
    if a.action == "remove":
        return 0
    fault = create(a.wine, a.prefix)
    if fault:
        print(fault)
        stop_server(a.wine, a.prefix)
        return 1
    print(f"Wine prefix ready in {a.prefix}, its server kept running until the cleanup")
    return 0


if __name__ == "__main__":
    sys.exit(main())
