"""Checks the release package: makes it twice with cpack and compares.

- the two ZIPs are the same bytes, and the name carries the version;
- the ZIP holds exactly the expected files: each module as Gauges/<Name>.gau
  (byte-equal to the build's deliverable), the example panels in the
  simulator's folders, the catalogue, INSTALL.txt and VERSION.txt, and
  nothing else (no GaugeSound.dll);
- INSTALL.txt and the catalogue name every gauge; VERSION.txt the version;
- each panel.cfg has Windows line ends and names only modules in Gauges/.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import zipfile


def make(cpack, config, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run = subprocess.run([cpack, "--config", config, "-B", folder], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"cpack failed:\n{run.stdout}\n{run.stderr}")
    zips = [f for f in os.listdir(folder) if f.endswith(".zip")]
    if len(zips) != 1:
        sys.exit(f"cpack made {zips} in {folder}, not one ZIP")
    return os.path.join(folder, zips[0])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cpack", required=True)
    p.add_argument("--config", required=True)
    p.add_argument("--gauges", required=True, help="the build's deliverables")
    p.add_argument("--modules", required=True, help="comma-separated module names")
    p.add_argument("--panels", required=True, help="the source tree's panels/")
    p.add_argument("--catalogue", required=True, help="the catalogue the build made")
    p.add_argument("--version", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    modules = a.modules.split(",")
    faults = []

    first = make(a.cpack, a.config, os.path.join(a.work, "first"))
    second = make(a.cpack, a.config, os.path.join(a.work, "second"))
    top = f"fs_gauges-{a.version}-win32"
    if os.path.basename(first) != top + ".zip":
        faults.append(f"the package is {os.path.basename(first)}, not {top}.zip")
    with open(first, "rb") as f1, open(second, "rb") as f2:
        if f1.read() != f2.read():
            faults.append("two packages of the same build differ")

    expected = {"INSTALL.txt", "VERSION.txt"}
    expected |= {f"Gauges/{m}.gau" for m in modules}
    for aircraft in sorted(os.listdir(a.panels)):
        folder = os.path.join(a.panels, aircraft)
        if not os.path.isfile(os.path.join(folder, "panel.cfg")):
            continue
        for name in os.listdir(folder):
            if name == "panel.cfg" or name.endswith(".bmp"):
                expected.add(f"Aircraft/{aircraft}/panel/{name}")
    expected |= {f"Catalogue/{name}" for name in os.listdir(a.catalogue)}

    with zipfile.ZipFile(first) as z:
        names = [i.filename for i in z.infolist()]
        if names != sorted(names):
            faults.append("the entries are not in name order")
        outside = [n for n in names if not n.startswith(top + "/")]
        if outside:
            sys.exit(f"the package's entries are not all in {top}/ (the first: {outside[0]})")
        files = {n[len(top) + 1:] for n in names if not n.endswith("/") and n.startswith(top + "/")}
        for n in sorted(expected - files):
            faults.append(f"missing: {n}")
        for n in sorted(files - expected):
            faults.append(f"not expected: {n}")
        read = lambda n: z.read(f"{top}/{n}")

        for m in modules:
            name = f"Gauges/{m}.gau"
            if name in files:
                with open(os.path.join(a.gauges, m + ".gau"), "rb") as f:
                    if read(name) != f.read():
                        faults.append(f"{name} is not the build's {m}.gau")
        if "INSTALL.txt" in files:
            text = read("INSTALL.txt").decode("utf-8")
            faults += [f"INSTALL.txt does not name {m}" for m in modules if not re.search(rf"\b{m}\.gau\b", text)]
            if a.version not in text:
                faults.append("INSTALL.txt does not give the version")
        if "VERSION.txt" in files and a.version not in read("VERSION.txt").decode("utf-8"):
            faults.append("VERSION.txt does not give the version")
        if "Catalogue/README.md" in files:
            page = read("Catalogue/README.md").decode("utf-8")
            faults += [f"the catalogue has no section {m}" for m in modules if f"\n## {m}\n" not in page]
        shipped = {m.lower() for m in modules}
        for n in sorted(f for f in files if f.endswith("/panel.cfg")):
            text = read(n)
            if text.replace(b"\r\n", b"").count(b"\n"):
                faults.append(f"{n} has lines that do not end in CR LF")
            for line in text.decode("utf-8").splitlines():
                hit = re.match(r"\s*gauge\d+\s*=\s*([^!,\s]+)", line)
                if hit and hit.group(1).lower() not in shipped:
                    faults.append(f"{n} names {hit.group(1)}, which is not in Gauges/")

    if faults:
        sys.exit("the package is not right:\n  " + "\n  ".join(faults))
    print(f"{os.path.basename(first)}: {len(files)} files, as expected; two builds give the same bytes")


if __name__ == "__main__":
    main()
