#!/usr/bin/env python3
"""The Wine prefix of one test run: made fresh before the Windows programs run,
and its server stopped and the prefix removed after them.

    wine_prefix.py create|remove --wine WINE64 --prefix DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from conformance import wine_env  # noqa: E402


def stop_server(wine, prefix):
    # Only this prefix's server: wineserver -k acts on WINEPREFIX's.
    server = os.path.join(os.path.dirname(wine), "wineserver")
    if os.path.isdir(prefix) and os.access(server, os.X_OK):
        subprocess.run([server, "-k"], env=wine_env(prefix), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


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
    done = subprocess.run([a.wine, "wineboot", "--init"], env=wine_env(a.prefix), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=600)
    if not os.path.isfile(os.path.join(a.prefix, "system.reg")):
        sys.stdout.write(done.stdout.decode("utf-8", "replace"))
        print(f"no Wine prefix was made in {a.prefix} (exit {done.returncode})")
        return 1
    print(f"Wine prefix ready in {a.prefix}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
