#!/usr/bin/env python3
"""The package zip depends only on the files' names and bytes and the given time."""
import os
import tempfile
import unittest
import zipfile

import make_zip

FILES = {
    "lirvo.exe": b"MZ" + bytes(range(256)) * 64,
    "使用说明.txt": "说明\r\n".encode("utf-8"),
    "a.dll": b"",
}
EPOCH = 1765900800  # 2025-12-16 16:00:00 UTC


def fill(folder, mtime):
    for name, data in FILES.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (mtime + 17, mtime))
    os.mkdir(os.path.join(folder, "not-a-member"))


class MakeZip(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def folder(self, name, mtime, mode):
        path = os.path.join(self.tmp.name, name)
        os.mkdir(path)
        fill(path, mtime)
        for f in FILES:
            os.chmod(os.path.join(path, f), mode)
        return path

    def test_same_files_give_the_same_bytes_whatever_their_times_and_modes(self):
        one = self.folder("one", 1000000000, 0o600)
        two = self.folder("two (深一层)", 1700000000, 0o755)
        zip_one = os.path.join(self.tmp.name, "one.zip")
        zip_two = os.path.join(self.tmp.name, "two.zip")
        make_zip.write_zip(one, zip_one, EPOCH)
        make_zip.write_zip(two, zip_two, EPOCH)
        with open(zip_one, "rb") as a, open(zip_two, "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_members_in_name_order_with_the_given_time_and_nothing_else(self):
        zip_path = os.path.join(self.tmp.name, "p.zip")
        make_zip.write_zip(self.folder("p", 1000000000, 0o600), zip_path, EPOCH)
        with zipfile.ZipFile(zip_path) as z:
            infos = z.infolist()
            self.assertEqual([i.filename for i in infos], sorted(FILES))
            for info in infos:
                self.assertEqual(info.date_time, (2025, 12, 16, 16, 0, 0))
                self.assertEqual(info.extra, b"")
                self.assertEqual(info.external_attr >> 16, 0o100644)
                self.assertEqual(z.read(info), FILES[info.filename])
            utf8 = z.getinfo("使用说明.txt")
            self.assertTrue(utf8.flag_bits & 0x800)
        self.assertFalse(os.path.exists(zip_path + ".partial"))

    def test_a_time_before_1980_is_stamped_1980(self):
        zip_path = os.path.join(self.tmp.name, "old.zip")
        make_zip.write_zip(self.folder("old", 0, 0o644), zip_path, 0)
        with zipfile.ZipFile(zip_path) as z:
            self.assertEqual(z.infolist()[0].date_time, (1980, 1, 1, 0, 0, 0))


if __name__ == "__main__":
    unittest.main()
