#!/usr/bin/env python3
"""Writes a zip of one folder's files whose bytes depend only on their names and contents.

    make_zip.py <folder> <zip> <seconds since 1970, UTC>

Members go in name order (UTF-8 names, flagged as such), each stamped with the given time,
deflated, with fixed Unix permissions and no extra fields: no access or change times, no
owner, nothing of the machine or the folder the build ran in.
"""
import os
import sys
import time
import zipfile

# 1980-01-01, the earliest time a zip entry can hold.
ZIP_EPOCH = 315532800


def zip_time(epoch):
    return time.gmtime(max(int(epoch), ZIP_EPOCH))[:6]


def write_zip(folder, target, epoch):
    names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    stamp = zip_time(epoch)
    temporary = target + ".partial"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o100644 << 16
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(temporary, target)
    return names


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    write_zip(argv[1], argv[2], argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
