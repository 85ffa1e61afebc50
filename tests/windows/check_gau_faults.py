#!/usr/bin/env python3
"""Shows that check_gau.py catches faults: a good module file passes it, and
each copy of that file with one fault put in is refused for that fault.

    check_gau_faults.py MODULE <the arguments of check_gau.py but --gauges and --modules>
"""
import contextlib
import io
import json
import os
import shutil
import struct
import sys
import tempfile

import pefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_gau  # noqa: E402


def check(gauges, modules, rest):
    sys.argv = ["check_gau.py", "--gauges", gauges, "--modules", ",".join(modules)] + rest
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = check_gau.main()
    return status, out.getvalue()


def put(data, offset, raw):
    data[offset:offset + len(raw)] = raw


def bitmap_offset(pe):
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if type_entry.id == check_gau.RT_BITMAP:
            lang = type_entry.directory.entries[0].directory.entries[0]
            return pe.get_offset_from_rva(lang.data.struct.OffsetToData), lang.data.struct.Size
    raise RuntimeError("the module has no bitmap to spoil")


def faults(pe):
    """(what, expected words in the report, how to spoil the bytes)"""
    file_header = pe.FILE_HEADER.get_file_offset()
    characteristics = pe.FILE_HEADER.Characteristics
    linkage = next(s for s in pe.DIRECTORY_ENTRY_EXPORT.symbols if s.name == b"Linkage")
    msvcrt = next(i for i in pe.DIRECTORY_ENTRY_IMPORT if i.dll.lower() == b"msvcrt.dll")
    fixed = pe.VS_FIXEDFILEINFO[0].get_file_offset()
    bmp_at, bmp_size = bitmap_offset(pe)
    return [
        ("a 64-bit machine", "not i386",
         lambda d: put(d, file_header, struct.pack("<H", 0x8664))),
        ("no DLL flag", "not a DLL",
         lambda d: put(d, file_header + 18, struct.pack("<H", characteristics & ~0x2000))),
        ("an export renamed", "not exactly Linkage and ImportTable",
         lambda d: put(d, linkage.name_offset, b"Linkagf")),
        ("an import from user32", "only KERNEL32.dll and msvcrt.dll",
         lambda d: put(d, pe.get_offset_from_rva(msvcrt.struct.Name), b"user32.dll")),
        ("another product name", "ProductName",
         lambda d: put(d, bytes(d).index("FS2004 Gauge".encode("utf-16-le")), "FS2005 Gauge".encode("utf-16-le"))),
        ("fixed file version 2.0.0.0", "fixed file version 2.0.0.0",
         lambda d: put(d, fixed + 8, struct.pack("<I", 0x00020000))),
        ("a bitmap one pixel wider", "has width",
         lambda d: put(d, bmp_at + 4, struct.pack("<i", struct.unpack_from("<i", d, bmp_at + 4)[0] + 1))),
        ("a bitmap of 4 bits", "has bits 4",
         lambda d: put(d, bmp_at + 14, struct.pack("<H", 4))),
        ("a pixel changed", "differs from the native art tool's",
         lambda d: put(d, bmp_at + bmp_size - 1, bytes([d[bmp_at + bmp_size - 1] ^ 0xFF]))),
    ]


def main():
    module, rest = sys.argv[1], sys.argv[2:]
    source_args = dict(zip(rest[::2], rest[1::2]))
    original = os.path.join(source_args.pop("--gauges"), module + ".gau")
    rest = [x for kv in source_args.items() for x in kv]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        target = os.path.join(tmp, module + ".gau")
        shutil.copyfile(original, target)
        status, report = check(tmp, [module], rest)
        if status != 0:
            print(f"the unspoiled {module}.gau does not pass:\n{report}")
            return 1

        extra = os.path.join(tmp, "Stray_Module.gau")
        shutil.copyfile(original, extra)
        status, report = check(tmp, [module], rest)
        if status == 0 or "no module of the build" not in report:
            failures.append(f"a stray .gau in the folder was not refused:\n{report}")
        os.remove(extra)

        with open(source_args["--table"], encoding="utf-8") as t:
            other = next(name for name in json.load(t) if name != module)
        for modules, words in (([module, other], "was not built"), ([module, "Unlisted_Module"], "not in the release table")):
            status, report = check(tmp, modules, rest)
            if status == 0 or words not in report:
                failures.append(f"modules {modules}: expected a report with {words!r}, got:\n{report}")

        good = open(original, "rb").read()
        for what, words, spoil in faults(pefile.PE(data=good)):
            data = bytearray(good)
            spoil(data)
            with open(target, "wb") as f:
                f.write(data)
            status, report = check(tmp, [module], rest)
            if status == 0 or words not in report:
                failures.append(f"{what}: expected a report with {words!r}, got (status {status}):\n{report}")
            else:
                print(f"refused: {what}")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
