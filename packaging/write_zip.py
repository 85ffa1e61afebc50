"""Writes a folder as a ZIP whose bytes depend only on the files' names,
contents and modes: entries in name order, every one with the same time,
no extra fields (owner, access and change times), the folder itself as the
one top-level entry.

    write_zip.py FOLDER ZIP EPOCH
"""
import os
import sys
import time
import zipfile


def main():
    folder, target, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # ZIP times are local calendar times; the commit's time in UTC is used
    # as such, so that the time zone of the build does not matter.
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a ZIP cannot say before 1980
    base = os.path.dirname(os.path.abspath(folder))
    entries = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            entries.append(os.path.join(root, name))
    entries.append(folder)
    partial = target + ".new"
    with zipfile.ZipFile(partial, "w") as archive:
        for path in sorted(entries, key=lambda p: os.path.relpath(p, base).replace(os.sep, "/")):
            name = os.path.relpath(path, base).replace(os.sep, "/")
            mode = os.stat(path).st_mode & 0o777
            if os.path.isdir(path):
                info = zipfile.ZipInfo(name + "/", stamp)
                info.external_attr = (0o40000 | mode) << 16 | 0x10
                archive.writestr(info, b"")
            else:
                info = zipfile.ZipInfo(name, stamp)
                info.external_attr = (0o100000 | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
