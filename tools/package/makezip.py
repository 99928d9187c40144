#!/usr/bin/env python3
"""Writes a folder into a zip archive as Windows' own zip reader expects it: the folder as
the archive's top level, names in UTF-8 (flagged as such, so 安装说明.txt keeps its name),
entries sorted, every entry stamped with one time, so that the same files make the same
archive.

    makezip.py OUT.zip FOLDER EPOCH_SECONDS"""
import os
import sys
import time
import zipfile
from pathlib import Path


def main():
    out, folder, epoch = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
    paths = sorted(p for p in folder.rglob("*"))
    tmp = out.with_name(out.name + ".part")
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for path in [folder] + paths:
            name = path.relative_to(folder.parent).as_posix()
            if path.is_dir():
                info = zipfile.ZipInfo(name + "/", stamp)
                info.external_attr = (0o40755 << 16) | 0x10
                z.writestr(info, b"")
            else:
                info = zipfile.ZipInfo(name, stamp)
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, path.read_bytes(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
