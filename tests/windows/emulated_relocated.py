#!/usr/bin/env python3
"""Runs a scenario of two 32-bit modules after rebasing the first onto the
second's own base (pefile applies its relocations, as a rebasing tool does):
the emulated process must then move the second, applying its base
relocations, and the trace must still equal the native one.

    emulated_relocated.py --host PANELHOST --native-gauges DIR --windows-gauges DIR
                          --work DIR FIRST SECOND SCENARIO
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import pefile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", required=True)
    ap.add_argument("--native-gauges", required=True)
    ap.add_argument("--windows-gauges", required=True)
    ap.add_argument("--work", default=".")
    ap.add_argument("first")
    ap.add_argument("second")
    ap.add_argument("scenario")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as gauges:
        for name in os.listdir(a.windows_gauges):
            if name.endswith((".gau", ".dll")):
                shutil.copy(os.path.join(a.windows_gauges, name), gauges)
        second = pefile.PE(os.path.join(gauges, a.second + ".gau"), fast_load=True)
        taken = second.OPTIONAL_HEADER.ImageBase
        second.close()
        path = os.path.join(gauges, a.first + ".gau")
        # Only the relocations parsed: pefile writes back every structure it
        # parsed, and the import table must stay as the linker wrote it.
        first = pefile.PE(path, fast_load=True)
        first.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]])
        moved_from = first.OPTIONAL_HEADER.ImageBase
        first.relocate_image(taken)
        first.OPTIONAL_HEADER.ImageBase = taken
        data = first.write()
        first.close()
        with open(path, "wb") as f:
            f.write(data)
        print(f"{a.first} rebased from {moved_from:#x} to {taken:#x}, the base of {a.second}")
        here = os.path.dirname(os.path.abspath(__file__))
        return subprocess.call([sys.executable, os.path.join(here, "conformance.py"), "--native", a.host,
                                "--windows", a.host, "--emulated", "--native-gauges", a.native_gauges,
                                "--windows-gauges", gauges, "--work", a.work, "run", a.scenario])


if __name__ == "__main__":
    sys.exit(main())
