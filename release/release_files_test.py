#!/usr/bin/env python3
"""The release outputs beside the installer, read as a packager's tools read them.

release_files_test.py BUILD_DIR WINGET_ID VERSION SOURCE_DATE_EPOCH

- dist/SHA256SUMS names the installer and the package zip with their true hashes;
- the zip holds exactly the files of dist/package, byte for byte, stamped with the
  source time;
- dist/winget/ has the version, installer and default-locale manifests with the
  required fields, the installer's real hash, the switches and the exit codes.
"""
import datetime
import hashlib
import os
import re
import sys
import unittest
import zipfile

import yaml

BUILD, WINGET_ID, VERSION, EPOCH = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
DIST = os.path.join(BUILD, "dist")
PACKAGE = os.path.join(DIST, "package")
WINGET = os.path.join(DIST, "winget")
ZIP_NAME = f"AILirvoSetup-{VERSION}-package.zip"
SHIPPED = ["AILirvoSetup.exe", "lirvo-setup.exe", "lirvo.exe", "lirvothumb.dll", "使用说明.html", "使用说明.txt"]


def read(path, mode="rb", **kw):
    with open(path, mode, **kw) as f:
        return f.read()


def sha256(path):
    return hashlib.sha256(read(path)).hexdigest()


def load(name):
    with open(os.path.join(WINGET, name), encoding="utf-8") as f:
        return yaml.safe_load(f)


def pe_file_version(path):
    """The fixed file version of a PE file's version resource, as four numbers."""
    data = read(path)
    # The signature followed by the structure version 1.0 (code may hold the signature's bytes).
    at = data.find(b"\xbd\x04\xef\xfe\x00\x00\x01\x00")
    assert at >= 0, f"{path} has no version resource"
    ms = int.from_bytes(data[at + 8:at + 12], "little")
    ls = int.from_bytes(data[at + 12:at + 16], "little")
    return ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF


def readme_exit_codes():
    """The engine's exit codes as the README's table documents them: {code: text}."""
    readme = read(os.path.join(os.path.dirname(__file__), "..", "README.md"), "r", encoding="utf-8")
    section = readme[readme.index("Exit codes of `lirvo-setup.exe`"):readme.index("Exit codes of `AILirvoSetup.exe`")]
    return {int(code): text for code, text in re.findall(r"^\| (\d+) \| (.*?) \|$", section, re.M)}


# The codes an install can end with besides 0 (the rest belong to uninstall only).
INSTALL_FAILURES = [1, 2, 3, 4, 5, 7, 10]


class Checksums(unittest.TestCase):
    def test_every_line_matches_its_file(self):
        lines = read(os.path.join(DIST, "SHA256SUMS"), "r", encoding="ascii").splitlines()
        self.assertEqual([l.split("  ", 1)[1] for l in lines], ["AILirvoSetup.exe", ZIP_NAME])
        for line in lines:
            digest, name = line.split("  ", 1)
            self.assertRegex(digest, r"^[0-9a-f]{64}$")
            self.assertEqual(digest, sha256(os.path.join(DIST, name)), name)

    def test_the_installer_in_the_package_is_the_one_summed(self):
        self.assertEqual(sha256(os.path.join(PACKAGE, "AILirvoSetup.exe")), sha256(os.path.join(DIST, "AILirvoSetup.exe")))


class PackageZip(unittest.TestCase):
    def test_holds_the_package_byte_for_byte_with_the_source_time(self):
        self.assertEqual(sorted(os.listdir(PACKAGE)), sorted(SHIPPED))
        with zipfile.ZipFile(os.path.join(DIST, ZIP_NAME)) as z:
            infos = z.infolist()
            self.assertEqual([i.filename for i in infos], sorted(SHIPPED, key=lambda n: n.encode("utf-8")))
            stamp = datetime.datetime.fromtimestamp(EPOCH, datetime.timezone.utc)
            for info in infos:
                with open(os.path.join(PACKAGE, info.filename), "rb") as f:
                    self.assertEqual(z.read(info), f.read(), info.filename)
                # DOS time has two-second steps.
                got = datetime.datetime(*info.date_time, tzinfo=datetime.timezone.utc)
                self.assertLessEqual(abs((got - stamp).total_seconds()), 2, info.filename)


class WingetManifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = sorted(os.listdir(WINGET))
        cls.version = load(f"{WINGET_ID}.yaml")
        cls.installer = load(f"{WINGET_ID}.installer.yaml")
        cls.locale = load(f"{WINGET_ID}.locale.zh-CN.yaml")

    def test_three_files_of_one_package_version(self):
        self.assertEqual(self.files, sorted([f"{WINGET_ID}.yaml", f"{WINGET_ID}.installer.yaml",
                                             f"{WINGET_ID}.locale.zh-CN.yaml"]))
        kinds = {"version": self.version, "installer": self.installer, "defaultLocale": self.locale}
        for kind, doc in kinds.items():
            with self.subTest(kind=kind):
                self.assertEqual(doc["ManifestType"], kind)
                self.assertEqual(doc["PackageIdentifier"], WINGET_ID)
                self.assertEqual(str(doc["PackageVersion"]), VERSION)
                major, minor = (int(p) for p in str(doc["ManifestVersion"]).split(".")[:2])
                self.assertGreaterEqual((major, minor), (1, 6))
        self.assertEqual(self.version["DefaultLocale"], self.locale["PackageLocale"])

    def test_default_locale_has_the_required_fields(self):
        for field in ["Publisher", "PackageName", "License", "ShortDescription"]:
            self.assertTrue(str(self.locale.get(field, "")).strip(), field)
        self.assertEqual(self.locale["PackageName"], "AI 澜眸")

    def test_installer_is_the_built_file(self):
        installers = self.installer["Installers"]
        self.assertEqual(len(installers), 1)
        entry = installers[0]
        self.assertEqual(entry["Architecture"], "x64")
        self.assertRegex(entry["InstallerUrl"], r"^https?://\S+$")
        self.assertEqual(entry["InstallerSha256"].lower(), sha256(os.path.join(DIST, "AILirvoSetup.exe")))
        self.assertRegex(entry["InstallerSha256"], r"^[0-9A-F]{64}$")

    def test_a_silent_per_user_exe_with_an_install_location(self):
        doc = self.installer
        self.assertEqual(doc["InstallerType"], "exe")
        self.assertEqual(doc["Scope"], "user")
        switches = doc["InstallerSwitches"]
        self.assertEqual(switches["Silent"], "--install")
        self.assertEqual(switches["SilentWithProgress"], "--install")
        self.assertEqual(switches["InstallLocation"], '--root "<INSTALLPATH>"')
        self.assertTrue({"silent", "silentWithProgress"} <= set(doc["InstallModes"]))

    def test_every_documented_failure_code_is_mapped(self):
        documented = readme_exit_codes()
        self.assertTrue(set(INSTALL_FAILURES) <= set(documented), documented)
        allowed = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
                   "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport",
                   "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
                   "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported", "custom"}
        mapped = {e["InstallerReturnCode"]: e["ReturnResponse"] for e in self.installer["ExpectedReturnCodes"]}
        self.assertEqual(sorted(mapped), INSTALL_FAILURES)
        self.assertTrue(set(mapped.values()) <= allowed, mapped)
        # A bad command line and a refused root are both the caller's arguments.
        self.assertEqual(mapped[1], "invalidParameter")
        self.assertEqual(mapped[5], "invalidParameter")
        self.assertEqual(mapped[7], "installInProgress")  # another install of this user runs
        self.assertEqual(mapped[10], "cancelledByUser")

    def test_apps_and_features_entry_matches_the_uninstall_entry(self):
        entries = self.installer["AppsAndFeaturesEntries"]
        self.assertEqual(len(entries), 1)
        entry = entries[0]
        self.assertEqual(entry["DisplayName"], "AI 澜眸")
        self.assertEqual(entry["Publisher"], "AI 澜眸")
        self.assertEqual(entry["ProductCode"], "AI澜眸")
        self.assertEqual(entry["InstallerType"], "exe")
        major, minor, build, _ = pe_file_version(os.path.join(PACKAGE, "lirvo.exe"))
        self.assertEqual(str(entry["DisplayVersion"]), f"{major}.{minor}.{build}")

    def test_release_date_is_the_source_date(self):
        day = datetime.datetime.fromtimestamp(EPOCH, datetime.timezone.utc).date()
        self.assertEqual(str(self.installer["ReleaseDate"]), day.isoformat())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
