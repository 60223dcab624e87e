#!/usr/bin/env python3
"""A silent install and uninstall as a package manager runs them, under Wine.

silent_install_test.py BUILD_DIR WINGET_ID WINEPREFIX PREFIX_INIT_SCRIPT

The switches come from the built winget manifest; the uninstall entry is read back
through Wine's own list of installed programs (`wine uninstaller --list`) and its
values through `wine reg export`. The prefix is this test's own.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import yaml

BUILD, WINGET_ID, PREFIX, PREFIX_INIT = sys.argv[1:5]
WIZARD = os.path.join(BUILD, "dist", "AILirvoSetup.exe")
ENTRY_KEY = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AI澜眸"
SHIPPED = ["lirvo.exe", "lirvothumb.dll", "lirvo-setup.exe", "使用说明.txt", "使用说明.html"]
ENV = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
SCRATCH = tempfile.mkdtemp(prefix="lirvo-silent-")


def wine(*args, timeout=300):
    """Runs a program under Wine; (exit code, output). Output goes through a file: Wine's
    background services keep inherited handles open, so a pipe would never end."""
    out_path = os.path.join(SCRATCH, "out.txt")
    with open(out_path, "wb") as out:
        rc = subprocess.run(["wine", *args], stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            env=ENV, timeout=timeout).returncode
    with open(out_path, "rb") as f:
        return rc, f.read().decode("utf-8", "replace")


def unix_path(windows_path):
    r = subprocess.run(["winepath", "-u", windows_path], capture_output=True, env=ENV, check=True)
    return r.stdout.decode("utf-8").strip()


def split_windows_command(line):
    """A command line split the way CommandLineToArgvW splits one without backslash-quote runs."""
    return [a for a in re.findall(r'"([^"]*)"|(\S+)', line) for a in [a[0] or a[1]]]


def as_listed(text):
    """Text as `uninstaller --list` prints it to a file: in the OEM code page, which has no
    Chinese, so every character beyond ASCII comes out as "?"."""
    return "".join(c if ord(c) < 128 else "?" for c in text)


def listed_programs():
    """Wine's list of installed programs, "key|||display name" a line: {key: display name}."""
    rc, out = wine("uninstaller", "--list")
    assert rc == 0, out
    programs = {}
    for line in out.splitlines():
        m = re.match(r"^\{?(.*?)\}?\|\|\|(.*)$", line.strip("\r"))
        if m:
            programs[m.group(1)] = m.group(2)
    return programs


def entry_values():
    """The uninstall entry's values: {name: str or int}; None when there is no entry."""
    reg_file = os.path.join(SCRATCH, "entry.reg")
    windows_reg = subprocess.run(["winepath", "-w", reg_file], capture_output=True, env=ENV,
                                 check=True).stdout.decode().strip()
    if os.path.exists(reg_file):
        os.remove(reg_file)
    rc, out = wine("reg", "export", ENTRY_KEY, windows_reg, "/y")
    if rc != 0:
        return None
    raw = open(reg_file, "rb").read()
    text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8")
    values = {}
    for line in text.splitlines():
        m = re.match(r'^"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-fA-F]{8}))$', line)
        if m:
            name = m.group(1)
            if m.group(3) is not None:
                values[name] = int(m.group(3), 16)
            else:
                values[name] = re.sub(r"\\(.)", r"\1", m.group(2))
    return values


class SilentInstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        init = subprocess.run([PREFIX_INIT], env=ENV)
        assert init.returncode == 0, "wine prefix setup failed"
        with open(os.path.join(BUILD, "dist", "winget", f"{WINGET_ID}.installer.yaml"), encoding="utf-8") as f:
            cls.manifest = yaml.safe_load(f)
        cls.switches = cls.manifest["InstallerSwitches"]
        cls.codes = {e["InstallerReturnCode"]: e["ReturnResponse"] for e in cls.manifest["ExpectedReturnCodes"]}
        # A copy of the installer in a folder of its own, as a package manager downloads it.
        cls.download = os.path.join(PREFIX, "drive_c", "lirvo-download")
        os.makedirs(cls.download, exist_ok=True)
        shutil.copy(WIZARD, os.path.join(cls.download, "AILirvoSetup.exe"))
        cls.installer = "C:\\lirvo-download\\AILirvoSetup.exe"
        # An entry left by an earlier run that stopped half-way would answer for this one.
        wine("reg", "delete", ENTRY_KEY, "/f")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=ENV)
        shutil.rmtree(SCRATCH, ignore_errors=True)

    def install(self, location=None):
        args = shlex.split(self.switches["Silent"])
        if location is not None:
            args += shlex.split(self.switches["InstallLocation"].replace("<INSTALLPATH>", location))
        return wine(self.installer, *args)

    def check_entry_and_uninstall(self, root):
        """The entry as listed and as written, then the quiet uninstall it names."""
        self.assertEqual(listed_programs().get(as_listed("AI澜眸")), as_listed("AI 澜眸"))
        values = entry_values()
        self.assertIsNotNone(values, "no uninstall entry")
        engine = root + "\\lirvo-setup.exe"
        self.assertEqual(values.get("DisplayName"), "AI 澜眸")
        self.assertEqual(values.get("DisplayVersion"), str(self.manifest["AppsAndFeaturesEntries"][0]["DisplayVersion"]))
        self.assertEqual(values.get("Publisher"), self.manifest["AppsAndFeaturesEntries"][0]["Publisher"])
        self.assertEqual(values.get("InstallLocation"), root)
        self.assertEqual(values.get("DisplayIcon"), root + "\\lirvo.exe")
        size_kb = sum(os.path.getsize(os.path.join(unix_path(root), f)) for f in SHIPPED) / 1024
        self.assertIsInstance(values.get("EstimatedSize"), int)
        self.assertGreaterEqual(values["EstimatedSize"], int(size_kb))
        self.assertLessEqual(values["EstimatedSize"], int(size_kb) + 16)
        self.assertEqual(split_windows_command(values["UninstallString"])[0], engine)
        # The entry's uninstall asks a person first; package managers run the quiet one.
        self.assertIn("--interactive", split_windows_command(values["UninstallString"]))
        self.assertIn("QuietUninstallString", values)
        quiet = split_windows_command(values["QuietUninstallString"])
        self.assertEqual(quiet[0], engine)
        self.assertEqual(quiet[quiet.index("--root") + 1], root)
        self.assertNotIn("--interactive", quiet)
        uninstall = values["QuietUninstallString"]
        command = split_windows_command(uninstall)
        self.assertIn("--uninstall", command)
        rc, out = wine(*command)
        self.assertEqual(rc, 0, out)
        self.assertNotIn(as_listed("AI澜眸"), listed_programs())
        self.assertIsNone(entry_values())
        self.assertFalse(os.path.exists(os.path.join(unix_path(root), "lirvo.exe")))

    def test_1_install_location_switch(self):
        root = "C:\\lirvo silent\\装 这里"
        rc, out = self.install(root)
        self.assertEqual(rc, 0, out)
        for f in SHIPPED:
            self.assertTrue(os.path.isfile(os.path.join(unix_path(root), f)), f)
        self.check_entry_and_uninstall(root)

    def test_2_no_location_installs_into_the_engines_default_root(self):
        rc, out = wine(self.installer, "--print-default-root")
        self.assertEqual(rc, 0, out)
        m = re.search(r"SETUP DEFAULT_ROOT=(.+?)\r?\n", out)
        self.assertIsNotNone(m, out)
        default_root = m.group(1)
        self.assertTrue(default_root.endswith("\\Programs\\AiLirvo"), default_root)
        rc, out = self.install()
        self.assertEqual(rc, 0, out)
        for f in SHIPPED:
            self.assertTrue(os.path.isfile(os.path.join(unix_path(default_root), f)), f)
        self.check_entry_and_uninstall(default_root)

    def test_3_failures_end_with_a_mapped_code(self):
        cases = [
            ("a relative root", "relative\\AiLirvo", 1),
            ("the Windows folder", "C:\\windows\\AiLirvo", 5),
        ]
        for what, root, code in cases:
            with self.subTest(what):
                rc, out = self.install(root)
                self.assertEqual(rc, code, out)
                self.assertIn(rc, self.codes, "a documented exit code without a mapping")
                self.assertNotIn(as_listed("AI澜眸"), listed_programs())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
