#!/usr/bin/env python3
"""Spoils copies of one 32-bit module and shows the emulated process refuse each
with one line, never a crash or a hang:

    emulated_damage.py --host PANELHOST --gauges DIR NAME
"""
import argparse
import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from conformance import run  # noqa: E402


def pe_at(data):
    return struct.unpack_from("<I", data, 0x3C)[0]


def cut(size):
    return lambda d: d[:size]


def put(where, fmt, value):
    def spoil(d):
        d = bytearray(d)
        struct.pack_into(fmt, d, where(d), value)
        return bytes(d)
    return spoil


# (what is spoilt, how, what the one line must say)
DAMAGES = [
    ("cut to 1 KiB", cut(1024), "section"),
    ("cut in half", lambda d: d[: len(d) // 2], "section"),
    ("no PE signature", put(pe_at, "<I", 0x12345678), "no PE signature"),
    ("a 64-bit machine", put(lambda d: pe_at(d) + 4, "<H", 0x8664), "64-bit module"),
    ("a program, not a library", put(lambda d: pe_at(d) + 22, "<H", 0x0102), "a program, not a library"),
    ("entry point into nothing", put(lambda d: pe_at(d) + 24 + 16, "<I", 0x7FFF0000), "its entry point"),
    ("import table outside the image", put(lambda d: pe_at(d) + 24 + 96 + 8, "<I", 0x7FFF0000), "outside the image"),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", required=True)
    ap.add_argument("--gauges", required=True)
    ap.add_argument("name")
    a = ap.parse_args()
    with open(os.path.join(a.gauges, a.name + ".gau"), "rb") as f:
        original = f.read()
    faults = []
    with tempfile.TemporaryDirectory() as work:
        for what, spoil, expect in DAMAGES:
            with open(os.path.join(work, a.name + ".gau"), "wb") as f:
                f.write(spoil(original))
            rc, out, err = run([a.host, "--gauges", work, "describe", a.name], timeout=120)
            if rc != 1 or out or err.count("\n") != 1 or not err.startswith("panelhost: ") or expect not in err:
                faults.append(f"{what}: exit {rc}, standard output {out[:80]!r}, standard error {err[:300]!r}"
                              f" (expected one line saying {expect!r})")
            else:
                print(f"{what}: {err.strip()}")
    if faults:
        print("\n".join(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
