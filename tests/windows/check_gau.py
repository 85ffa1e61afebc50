#!/usr/bin/env python3
"""Checks the deliverable module files, reading them with Debian's pefile.

    check_gau.py --gauges DIR --modules A,B,... --table deliverables.json
                 --native-host PANELHOST --native-gauges DIR --native-art DIR

Every module the build defines must be there as DIR/<Name>.gau, and nothing
else: a 32-bit (i386) PE DLL exporting exactly Linkage and ImportTable,
importing only from KERNEL32 and the C runtime (msvcrt), carrying as bitmap
resources exactly the bitmaps of the native module (ids, width, height, bit
depth, and the bytes the native art tool wrote), and one version resource:
fixed file and product version 1.0.0.0, CompanyName "none", ProductName
"FS2004 Gauge", a FileDescription that begins with the module's text in the
table, FileVersion and ProductVersion as in the table.

The expectations come from outside the Windows build: the release table, and
the native build's own module (read through the native panelhost) and art.
"""
import argparse
import glob
import json
import os
import struct
import subprocess
import sys

import pefile

RT_BITMAP = 2
RT_VERSION = 16
ALLOWED_IMPORTS = {"kernel32.dll", "msvcrt.dll"}


class Faults:
    def __init__(self):
        self.items = []

    def add(self, module, text):
        self.items.append(f"{module}: {text}")


def native_bitmaps(host, gauges, name):
    done = subprocess.run([host, "--gauges", gauges, "describe", name], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"native panelhost describe {name}: {done.stderr.decode().strip()}")
    return {b["id"]: b for b in json.loads(done.stdout)["bitmaps"]}


def resources(pe):
    """{type id: {name id: [data bytes per language]}}; names that are
    strings are kept as strings, so that they fail the id checks."""
    found = {}
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    if root is None:
        return found
    for type_entry in root.entries:
        type_id = type_entry.id if type_entry.id is not None else str(type_entry.name)
        names = found.setdefault(type_id, {})
        for name_entry in type_entry.directory.entries:
            name_id = name_entry.id if name_entry.id is not None else str(name_entry.name)
            datas = names.setdefault(name_id, [])
            for lang in name_entry.directory.entries:
                d = lang.data.struct
                datas.append(pe.get_data(d.OffsetToData, d.Size))
    return found


def dib_header(dib):
    if len(dib) < 40:
        return None
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", dib, 0)
    if size < 40:
        return None
    return {"width": width, "height": abs(height), "bits": bits, "compression": compression}


def check_bitmaps(f, name, pe_resources, expected, art_dir):
    bitmaps = pe_resources.get(RT_BITMAP, {})
    got_ids = set(bitmaps)
    want_ids = set(expected)
    for i in sorted(want_ids - got_ids, key=str):
        f.add(name, f"bitmap 0x{i:04x} is missing")
    for i in sorted(got_ids - want_ids, key=str):
        f.add(name, f"bitmap {i!r} is not one of the native module's")
    for i in sorted(got_ids & want_ids):
        datas = bitmaps[i]
        if len(datas) != 1:
            f.add(name, f"bitmap 0x{i:04x} is there in {len(datas)} languages")
            continue
        header = dib_header(datas[0])
        want = expected[i]
        if header is None:
            f.add(name, f"bitmap 0x{i:04x} is not a bitmap")
            continue
        for key in ("width", "height", "bits"):
            if header[key] != want[key]:
                f.add(name, f"bitmap 0x{i:04x} has {key} {header[key]}, the native module {want[key]}")
        if header["compression"] != 0:
            f.add(name, f"bitmap 0x{i:04x} is compressed")
        bmp = os.path.join(art_dir, f"0x{i:04x}.bmp")
        try:
            with open(bmp, "rb") as file:
                drawn = file.read()[14:]
        except OSError:
            f.add(name, f"no native art file {bmp} to compare bitmap 0x{i:04x} with")
            continue
        if datas[0] != drawn:
            f.add(name, f"bitmap 0x{i:04x} differs from the native art tool's {bmp}")


def version_strings(pe):
    strings = {}
    for group in getattr(pe, "FileInfo", None) or []:
        for info in group:
            if getattr(info, "Key", b"") != b"StringFileInfo":
                continue
            for table in info.StringTable:
                for key, value in table.entries.items():
                    strings[key.decode("utf-8", "replace")] = value.decode("utf-8", "replace")
    return strings


def check_version(f, name, pe, pe_resources, wanted):
    versions = pe_resources.get(RT_VERSION, {})
    count = sum(len(v) for v in versions.values())
    if count != 1:
        f.add(name, f"{count} version resources, not one")
        if count == 0:
            return
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        f.add(name, "the version resource has no fixed file information")
    else:
        v = fixed[0]
        for what, ms, ls in (("file", v.FileVersionMS, v.FileVersionLS),
                             ("product", v.ProductVersionMS, v.ProductVersionLS)):
            got = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
            if got != "1.0.0.0":
                f.add(name, f"fixed {what} version {got}, not 1.0.0.0")
    strings = version_strings(pe)
    exact = {"CompanyName": "none", "ProductName": "FS2004 Gauge",
             "FileVersion": wanted["version"], "ProductVersion": wanted["version"]}
    for key, value in exact.items():
        if strings.get(key) != value:
            f.add(name, f"{key} is {strings.get(key)!r}, not {value!r}")
    description = strings.get("FileDescription")
    if description is None or not description.startswith(wanted["description"]):
        f.add(name, f"FileDescription {description!r} does not begin with {wanted['description']!r}")


def check_module(f, path, name, wanted, expected_bitmaps, art_dir):
    try:
        pe = pefile.PE(path)
    except pefile.PEFormatError as e:
        f.add(name, f"not a PE file: {e}")
        return
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        f.add(name, f"machine 0x{pe.FILE_HEADER.Machine:04x}, not i386 (0x014c)")
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE:
        f.add(name, "not a 32-bit (PE32) image")
    if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"]:
        f.add(name, "not a DLL")

    exports = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    names = sorted((s.name or b"(by ordinal)").decode() for s in exports.symbols) if exports else []
    if names != ["ImportTable", "Linkage"]:
        f.add(name, f"exports {names}, not exactly Linkage and ImportTable")

    imports = sorted(i.dll.decode().lower() for i in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    stray = [dll for dll in imports if dll not in ALLOWED_IMPORTS]
    if stray or "kernel32.dll" not in imports:
        f.add(name, f"imports {imports}: only KERNEL32.dll and msvcrt.dll are allowed, KERNEL32 needed")
    if getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", None):
        f.add(name, "has delay-loaded imports")

    found = resources(pe)
    for type_id in found:
        if type_id not in (RT_BITMAP, RT_VERSION):
            f.add(name, f"carries resources of type {type_id!r} besides bitmaps and the version")
    check_bitmaps(f, name, found, expected_bitmaps, art_dir)
    check_version(f, name, pe, found, wanted)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--gauges", required=True)
    ap.add_argument("--modules", required=True, help="the deliverable modules the build defines, comma-separated")
    ap.add_argument("--table", required=True)
    ap.add_argument("--native-host", required=True)
    ap.add_argument("--native-gauges", required=True)
    ap.add_argument("--native-art", required=True)
    a = ap.parse_args()

    with open(a.table, encoding="utf-8") as t:
        table = json.load(t)
    modules = [m for m in a.modules.split(",") if m]
    f = Faults()
    if not modules:
        f.add("build", "defines no modules")
    present = {os.path.basename(p)[:-4] for p in glob.glob(os.path.join(a.gauges, "*.gau"))}
    for extra in sorted(present - set(modules)):
        f.add(extra, "is in the gauges folder but is no module of the build")
    for name in modules:
        if name not in table:
            f.add(name, "is not in the release table")
            continue
        path = os.path.join(a.gauges, name + ".gau")
        if name not in present:
            f.add(name, f"{path} was not built")
            continue
        try:
            expected = native_bitmaps(a.native_host, a.native_gauges, name)
        except (RuntimeError, ValueError, KeyError) as e:
            f.add(name, str(e))
            continue
        check_module(f, path, name, table[name], expected, os.path.join(a.native_art, name))

    if f.items:
        print("\n".join(f.items))
        print(f"{len(f.items)} faults in {a.gauges}")
        return 1
    print(f"{len(modules)} modules checked in {a.gauges}: {', '.join(modules)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
