#!/usr/bin/env python3
"""Runs one panelhost command natively and under Wine and compares what they print.

    conformance.py --native HOST --windows HOST.EXE --wine WINE64 --prefix DIR
                   [--native-gauges DIR --windows-gauges DIR] [--work DIR]
                   (run SCENARIO | fail SCENARIO | describe NAME | program NAME)
    conformance.py --native HOST --windows HOST --emulated --windows-gauges-default DIR
                   [--native-gauges DIR --windows-gauges DIR] [--work DIR] [--expect TEXT]
                   (run SCENARIO | fail SCENARIO | describe NAME | fault SCENARIO)

--emulated: the "Windows" side is the native panelhost itself loading the
32-bit modules (--windows-gauges, else --windows-gauges-default) into its
emulated 32-bit process; no Wine. It tells the sound library's reference
count, so nothing of a line is left out.
fault (emulated only): the scenario runs into a fault of a module; the
Windows side exits non-zero with one line on standard error that holds
--expect. The native side is not run (the faulty module is 32-bit only).

run: both exit 0 and print the same trace, line for line. The one field left
out is a sound probe's "refs" where the Windows line says "unknown": Windows
does not tell a library's reference count.
fail: a malformed scenario; both exit non-zero, print nothing on standard
output and one line on standard error (whose paths differ, so not its text).
describe: both exit 0 and print the same object.
program: --native and --windows are two builds of one program (not
panelhost); both exit 0 and print the same lines.

Snapshot steps are the native renderer's: a scenario that has them is run, by
both, without them (they print nothing to the trace).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile


def wine_env(prefix):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def windows_path(path):
    """The path as the Windows program sees it: Wine maps / to drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(cmd, env=None, timeout=300):
    # Output goes to files, not pipes: what a Windows program leaves running
    # (Wine's server and services) may hold its output, and a pipe would then
    # never end.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=timeout)
        out.seek(0)
        err.seek(0)
        return done.returncode, out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")


def wine_did_not_start(rc, out, err):
    """Exit 1 with nothing on standard output and at most Wine's own word on
    standard error: the programs compared here say why whenever they fail,
    so this is Wine failing to start one."""
    said = err.strip()
    return rc == 1 and not out and (not said or (said.startswith("wine client error:") and "\n" not in said))


def without_snapshots(scenario, work):
    try:
        with open(scenario, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        return scenario  # malformed: both must refuse it as it is
    steps = document.get("steps") if isinstance(document, dict) else None
    if not isinstance(steps, list) or not any(isinstance(s, dict) and "snapshot" in s for s in steps):
        return scenario
    document["steps"] = [s for s in steps if not (isinstance(s, dict) and "snapshot" in s)]
    os.makedirs(work, exist_ok=True)
    stripped = os.path.join(work, os.path.basename(scenario))
    with open(stripped, "w", encoding="utf-8") as f:
        json.dump(document, f)
    return stripped


UNKNOWN_REFS = re.compile(r'"refs":"unknown",?')
ANY_REFS = re.compile(r'"refs":[^,}]*,?')


def comparable(native_line, windows_line):
    if windows_line.startswith('{"sound":') and UNKNOWN_REFS.search(windows_line):
        return ANY_REFS.sub("", native_line, count=1), UNKNOWN_REFS.sub("", windows_line, count=1)
    return native_line, windows_line


def show(label, rc, out, err):
    sys.stdout.write(f"--- {label}: exit {rc}\n{out}")
    if err:
        sys.stdout.write(f"--- {label}, standard error:\n{err}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", required=True)
    ap.add_argument("--windows", required=True)
    ap.add_argument("--wine")
    ap.add_argument("--prefix")
    ap.add_argument("--emulated", action="store_true")
    ap.add_argument("--windows-gauges-default")
    ap.add_argument("--expect")
    ap.add_argument("--native-gauges")
    ap.add_argument("--windows-gauges")
    ap.add_argument("--work", default=".")
    ap.add_argument("mode", choices=["run", "fail", "describe", "program", "fault"])
    ap.add_argument("subject")
    a = ap.parse_args()
    if not a.emulated and (not a.wine or not a.prefix):
        ap.error("--wine and --prefix are needed unless --emulated")
    if a.mode == "fault" and (not a.emulated or not a.expect):
        ap.error("fault needs --emulated and --expect")

    native = [a.native]
    if a.emulated:
        windows = [a.windows, "--gauges", a.windows_gauges or a.windows_gauges_default]
        if a.native_gauges:
            native += ["--gauges", a.native_gauges]
    else:
        windows = [a.wine, a.windows]
        if a.native_gauges:
            native += ["--gauges", a.native_gauges]
            windows += ["--gauges", windows_path(a.windows_gauges)]
    if a.mode == "program":
        pass
    elif a.mode == "describe":
        native += ["describe", a.subject]
        windows += ["describe", a.subject]
    else:
        # A malformed scenario is refused as it is, snapshots and all: both
        # hosts check a snapshot's file before anything runs.
        scenario = a.subject if a.mode == "fail" else without_snapshots(a.subject, a.work)
        native += ["run", scenario]
        # Under --emulated the paths stay this machine's: the same program reads them.
        windows += ["run", os.path.abspath(scenario) if a.emulated else windows_path(scenario)]

    if a.mode == "fault":
        rc, out, err = run(windows)
        faults = []
        if rc == 0:
            faults.append("the run succeeded")
        elif rc < 0 or rc >= 128:
            faults.append(f"the host crashed (exit {rc})")
        if err.count("\n") != 1 or not err.startswith("panelhost: "):
            faults.append("not one line on standard error")
        if a.expect not in err:
            faults.append(f"standard error does not say: {a.expect}")
        if faults:
            sys.stdout.write("\n".join(faults) + "\n")
            show("emulated", rc, out, err)
            return 1
        print(f"fault {os.path.basename(a.subject)}: {err.strip()}")
        return 0

    n = run(native)
    if a.emulated:
        w = run(windows)
    else:
        w = run(windows, wine_env(a.prefix))
    if not a.emulated and wine_did_not_start(*w):
        # Seen about once in 500 starts, with the server kept running; the
        # program itself never ends this way.
        print(f"Wine ended the Windows program at its start (exit 1, {w[2].strip() or 'nothing printed'}); "
              "running it once more")
        w = run(windows, wine_env(a.prefix))
    faults = []

    if a.mode == "fail":
        for label, (rc, out, err) in (("native", n), ("Windows", w)):
            if rc == 0:
                faults.append(f"{label}: the scenario was accepted")
            if out:
                faults.append(f"{label}: printed on standard output")
            if err.count("\n") != 1 or not err.startswith("panelhost: "):
                faults.append(f"{label}: not one line on standard error")
    else:
        if n[0] != 0:
            faults.append(f"native: exit {n[0]}")
        if w[0] != 0:
            faults.append(f"Windows: exit {w[0]}")
        native_lines = n[1].split("\n")
        windows_lines = w[1].split("\n")
        for i in range(max(len(native_lines), len(windows_lines))):
            nl = native_lines[i] if i < len(native_lines) else "(nothing)"
            wl = windows_lines[i] if i < len(windows_lines) else "(nothing)"
            cn, cw = comparable(nl, wl)
            if cn != cw:
                at = next((k for k in range(min(len(cn), len(cw))) if cn[k] != cw[k]), min(len(cn), len(cw)))
                start = max(0, at - 60)
                faults.append(f"line {i + 1} differs from character {at + 1}:\n"
                              f"  native:  ...{cn[start:at + 40]}\n  Windows: ...{cw[start:at + 40]}")
        if n[0] == 0 and not n[1].strip():
            faults.append("native: printed nothing to compare")

    if faults:
        sys.stdout.write("\n".join(faults[:20]) + "\n")
        if len(faults) > 20:
            sys.stdout.write(f"... and {len(faults) - 20} more\n")
        if a.mode == "fail" or n[0] != 0 or w[0] != 0:
            show("native", *n)
            show("Windows", *w)
        return 1
    lines = n[1].count("\n")
    print(f"{a.mode} {os.path.basename(a.subject)}: native and Windows agree ({lines} lines)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
