"""What installing gives a user and a packager: the binary, its icons, desktop entry, metadata and manual page,
the version record, and a Debian package that lintian accepts."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

BUILD = os.environ.get("BIVORA_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE = os.environ.get("BIVORA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
ICON_SIZES = (16, 32, 48, 64, 128, 256)
ICON_TOLERANCE = 0.005
METAINFO = "example.bivora.BivoraMediaPlayer.metainfo.xml"
VERSION_RECORD = {
    "FileVersion": "1.0.0.4",
    "FileDescription": "Player video multimonitor",
    "ProductName": "BivoraMediaPlayer",
    "Language": "it (Italiano)",
}


def version_record(binary):
    dump = subprocess.run(["readelf", "-p", ".bivora.version", binary], capture_output=True, text=True,
                          check=True).stdout
    fields = {}
    for line in dump.splitlines():
        _, _, text = line.partition("]")
        key, sep, value = text.strip().partition("=")
        if sep:
            fields[key] = value
    return fields


def desktop_entry(path):
    with open(path, encoding="utf-8") as file:
        return dict(line.strip().split("=", 1) for line in file if "=" in line)


def run(*argv):
    return subprocess.run(argv, capture_output=True, text=True)


def rgba(path, size=None):
    """The picture's pixels as RGBA bytes, the SVG drawn at size by librsvg."""
    if not path.endswith(".svg"):
        return subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), path], capture_output=True,
                         check=True).stdout
    return subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png, capture_output=True,
                          check=True).stdout


def difference(a, b):
    """Mean difference of two same-sized RGBA pictures, 0 (the same) to 1. The PNGs (blocks of the 51x32
    artwork) against the SVG drawn at their size measure 0.002 to 0.004, where the edges of the play marks
    differ; with the marks recoloured it is 0.01, with one screen's blue taken for the other's 0.008."""
    assert len(a) == len(b), (len(a), len(b))
    return sum(abs(x - y) for x, y in zip(a, b)) / (255 * len(a))


class InstalledTree:
    """What `cmake --install` or the package put under a prefix, checked as a desktop would look at it."""

    def __init__(self, test, share):
        self.test, self.share = test, share

    def check_desktop_entry_and_icons(self):
        test, share = self.test, self.share
        entry_path = os.path.join(share, "applications", "bivoramediaplayer.desktop")
        validation = run("desktop-file-validate", entry_path)
        test.assertEqual((validation.returncode, validation.stdout + validation.stderr), (0, ""))
        entry = desktop_entry(entry_path)
        test.assertIn("video;", entry["Keywords"])
        test.assertIn("Keywords[it]", entry)
        scalable = os.path.join(share, "icons", "hicolor", "scalable", "apps", entry["Icon"] + ".svg")
        # The window icon on a square, transparent above and below, is what the scalable one draws.
        square = subprocess.run(["convert", os.path.join(SOURCE, "app", "icons", "MAINICON.xpm"), "-background",
                                 "none", "-gravity", "center", "-extent", "51x51", "-depth", "8", "rgba:-"],
                                capture_output=True, check=True).stdout
        test.assertLess(difference(rgba(scalable, 51), square), ICON_TOLERANCE, "the SVG draws MAINICON's artwork")
        for size in ICON_SIZES:
            png = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", entry["Icon"] + ".png")
            shape = subprocess.run(["identify", "-format", "%w %h %A", png], capture_output=True, text=True,
                                   check=True).stdout.split()
            test.assertEqual(shape[:2], [str(size), str(size)], png)
            test.assertIn(shape[2].lower(), ("blend", "true"), f"{png} has transparency")
            test.assertLess(difference(rgba(png), rgba(scalable, size)), ICON_TOLERANCE,
                            f"{png} shows the same picture")
        test.assertFalse(os.path.exists(os.path.join(share, "pixmaps")), "no non-square icon for desktops to find")

    def check_metainfo(self):
        path = os.path.join(self.share, "metainfo", METAINFO)
        validation = run("appstreamcli", "validate", "--no-net", path)
        self.test.assertEqual(validation.returncode, 0, validation.stdout)
        self.test.assertNotRegex(validation.stdout, r"(?m)^\s*[EW]:", "no errors or warnings")
        if self.share.endswith(os.path.join("usr", "share")):
            # A whole root as a package lays it out: the launchable names the desktop entry beside it.
            tree = run("appstreamcli", "validate-tree", "--no-net", os.path.dirname(os.path.dirname(self.share)))
            self.test.assertEqual(tree.returncode, 0, tree.stdout)
            self.test.assertIn(METAINFO, tree.stdout)
            self.test.assertNotRegex(tree.stdout, r"(?m)^\s*[EW]:", "no errors or warnings")
        with open(path, encoding="utf-8") as file:
            text = file.read()
        for part in ('<release version="1.0.0.4"', "<launchable type=\"desktop-id\">bivoramediaplayer.desktop<",
                     "<screenshot type=\"default\">", "<content_rating"):
            self.test.assertIn(part, text)

    def check_manual_page(self):
        page = os.path.join(self.share, "man", "man1", "BivoraMediaPlayer.1.gz")
        rendered = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                  env=dict(os.environ, MANWIDTH="80"))
        self.test.assertEqual(rendered.stderr, "", "groff has nothing to say about the page")
        text = " ".join(rendered.stdout.split())
        for part in ("SYNOPSIS", "MENU", "Apri Video", "Conta monitor del pc", "MONITORS", "EXIT STATUS", "XWayland"):
            self.test.assertIn(part, text)


class Packaging(E2ETestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bivora-install-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_install_puts_binary_icons_desktop_entry_metadata_and_manual_in_place_and_uninstall_takes_all_out(self):
        prefix = os.path.join(self.folder, "made-by-the-install", "prefix")
        # A folder that was there before is the user's: uninstall leaves it, however empty.
        theirs = os.path.join(self.folder, "theirs")
        os.makedirs(os.path.join(theirs, "share", "applications"))
        # Install builds what it installs: here the manual page is missing, as in a tree where only the
        # program was built.
        os.remove(os.path.join(BUILD, "packaging", "BivoraMediaPlayer.1.gz"))
        install = run("cmake", "--install", BUILD, "--prefix", prefix)
        self.assertEqual(install.returncode, 0, install.stdout + install.stderr)
        binary = os.path.join(prefix, "bin", "BivoraMediaPlayer")
        self.assertTrue(os.access(binary, os.X_OK))
        for key, value in VERSION_RECORD.items():
            self.assertEqual(version_record(binary).get(key), value, key)
        entry = desktop_entry(os.path.join(prefix, "share", "applications", "bivoramediaplayer.desktop"))
        self.assertEqual(entry["Name"], "BivoraMediaPlayer")
        self.assertEqual(entry["Exec"], "BivoraMediaPlayer")
        self.assertEqual(entry["Comment"], "Player video multimonitor")
        self.assertEqual(entry["X-Bivora-Version"], "1.0.0.4")
        self.assertEqual(entry["StartupWMClass"], "BivoraMediaPlayer")
        tree = InstalledTree(self, os.path.join(prefix, "share"))
        tree.check_desktop_entry_and_icons()
        tree.check_metainfo()
        tree.check_manual_page()
        # The README's way to take it all out again: the files, then every folder the install made.
        uninstall = run("cmake", "-P", os.path.join(BUILD, "uninstall.cmake"))
        self.assertEqual(uninstall.returncode, 0, uninstall.stdout + uninstall.stderr)
        self.assertEqual(os.listdir(self.folder), ["theirs"])
        subprocess.run(["cmake", "--install", BUILD, "--prefix", theirs], check=True, capture_output=True)
        subprocess.run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")], check=True, capture_output=True)
        self.assertEqual(list(os.walk(theirs)), [(theirs, ["share"], []),
                                                 (os.path.join(theirs, "share"), ["applications"], []),
                                                 (os.path.join(theirs, "share", "applications"), [], [])])

    def test_a_staged_install_is_taken_out_of_its_staging_folder_only(self):
        prefix, stage = os.path.join(self.folder, "prefix"), os.path.join(self.folder, "stage")
        # The manifest names files without DESTDIR: the same path outside the stage is someone else's.
        theirs = os.path.join(prefix, "bin", "BivoraMediaPlayer")
        os.makedirs(os.path.dirname(theirs))
        with open(theirs, "w") as file:
            file.write("installed by the package")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True,
                       env=dict(os.environ, DESTDIR=stage))
        self.assertTrue(os.path.exists(stage + theirs))
        subprocess.run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")], check=True, capture_output=True)
        self.assertFalse(os.path.exists(stage), "the stage held only what the install made")
        with open(theirs) as file:
            self.assertEqual(file.read(), "installed by the package")

    def test_an_install_that_stops_half_way_still_lists_what_it_put_in_place(self):
        prefix = os.path.join(self.folder, "prefix")
        # A file where the metadata's folder should be: the install stops there, after the program.
        os.makedirs(os.path.join(prefix, "share"))
        with open(os.path.join(prefix, "share", "metainfo"), "w"):
            pass
        install = run("cmake", "--install", BUILD, "--prefix", prefix)
        self.assertNotEqual(install.returncode, 0)
        with open(os.path.join(BUILD, "install_manifest.txt"), encoding="utf-8") as manifest:
            listed = manifest.read().split()
        self.assertIn(os.path.join(prefix, "bin", "BivoraMediaPlayer"), listed)
        self.assertIn(os.path.join(prefix, "share", "man", "man1", "BivoraMediaPlayer.1.gz"), listed)
        put_in_place = sorted(os.path.join(d, f) for d, _, files in os.walk(prefix) for f in files)
        self.assertEqual(sorted(listed), [f for f in put_in_place if not f.endswith("metainfo")])
        subprocess.run(["cmake", "-P", os.path.join(BUILD, "uninstall.cmake")], check=True, capture_output=True)
        self.assertEqual(list(os.walk(prefix)), [(prefix, ["share"], []), (os.path.join(prefix, "share"), [],
                                                                            ["metainfo"])])

    def test_the_debian_package_holds_the_program_and_it_starts(self):
        out = os.path.join(self.folder, "deb")
        subprocess.run(["cpack", "-G", "DEB", "-B", out], cwd=BUILD, check=True, capture_output=True)
        packages = [f for f in os.listdir(out) if f.endswith(".deb")]
        self.assertEqual(len(packages), 1, packages)
        deb = os.path.join(out, packages[0])
        info = subprocess.run(["dpkg-deb", "-f", deb, "Package", "Version", "Depends"], capture_output=True,
                              text=True, check=True).stdout
        self.assertIn("Package: bivoramediaplayer", info)
        self.assertIn("Version: 1.0.0.4", info)
        for dependency in ("libqt6widgets6", "libgstreamer1.0-0", "libyuv0", "gstreamer1.0-plugins-good",
                           "qt6-translations-l10n"):
            self.assertIn(dependency, info)
        symbols = [os.path.join(out, f) for f in os.listdir(out) if f.endswith(".ddeb")]
        self.assertEqual([os.path.basename(f) for f in symbols], ["bivoramediaplayer-dbgsym_1.0.0.4_amd64.ddeb"])
        # Debian's own check of a package; it warns of an unstripped binary, a missing manual page, copyright
        # or changelog, an empty extended description, missing hardening, a wrong md5sums.
        lint = run("lintian", "--display-info", "--fail-on", "error,warning", deb, symbols[0])
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)
        self.assertNotRegex(lint.stdout, r"(?m)^[EW]:")
        self.assertNotIn("hardening-", lint.stdout, "hardening hints are infos, which --fail-on lets pass")
        root = os.path.join(self.folder, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        binary = os.path.join(root, "usr", "bin", "BivoraMediaPlayer")
        self.assertIn(", stripped", run("file", binary).stdout)
        # Debian's hardening: relocations read-only and bound at start, position-independent, stack
        # protector and fortified libc calls.
        elf = run("readelf", "--dynamic", "--program-headers", "--dyn-syms", "--wide", binary).stdout
        for mark in ("GNU_RELRO", "BIND_NOW", "Flags: NOW PIE", "__stack_chk_fail@"):
            self.assertIn(mark, elf)
        self.assertRegex(elf, r"__\w+_chk@", "fortified calls")
        # The symbols are where gdb looks for them: under the stripped binary's build ID.
        build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", binary).stdout).group(1)
        subprocess.run(["dpkg-deb", "-x", symbols[0], root], check=True)
        debug = os.path.join(root, "usr", "lib", "debug", ".build-id", build_id[:2], build_id[2:] + ".debug")
        self.assertIn("with debug_info", run("file", debug).stdout)
        # Nothing of the machine it was built on: the build and source folders appear as `.`, so another
        # folder gives the same bytes.
        for path in (binary, debug):
            with open(path, "rb") as file:
                data = file.read()
            for folder in (BUILD, SOURCE):
                self.assertNotIn(os.path.realpath(folder).encode(), data, f"{folder} in {path}")
        tree = InstalledTree(self, os.path.join(root, "usr", "share"))
        tree.check_desktop_entry_and_icons()
        tree.check_metainfo()
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        os.environ["BIVORA_PLAYER"] = binary
        player = Player(desktop)
        self.assertEqual(player.quit(), 0)

    def test_a_build_without_debug_information_packs_one_stripped_package(self):
        # A tree without debug information makes no debug package (it would hold symbol tables only, which lintian
        # warns of) and strips the binary itself; the test tree's package above is the one built, packed and
        # linted. That the package is the same from any folder rests on no folder's path reaching the binary or
        # its debug file (checked above) and on package trees compiling without precompiled headers, whose debug
        # information followed the folder. Configured only: building a third tree here took a quarter of the
        # suite's time on two cores.
        for build_type in ("Release", "MinSizeRel"):
            with self.subTest(build_type=build_type):
                tree = os.path.join(self.folder, build_type)
                subprocess.run(["cmake", "-S", SOURCE, "-B", tree, "-G", "Ninja", f"-DCMAKE_BUILD_TYPE={build_type}",
                                "-DBIVORA_TESTS=OFF", "-DBIVORA_BENCH=OFF"], check=True, capture_output=True)
                with open(os.path.join(tree, "CPackConfig.cmake"), encoding="utf-8") as file:
                    config = file.read()
                self.assertNotIn("CPACK_DEBIAN_DEBUGINFO_PACKAGE", config)
                self.assertIn('set(CPACK_STRIP_FILES "ON")', config)
                with open(os.path.join(tree, "build.ninja"), encoding="utf-8") as file:
                    self.assertNotIn("cmake_pch", file.read(), "a package tree compiles with precompiled headers")
        with open(os.path.join(BUILD, "CPackConfig.cmake"), encoding="utf-8") as file:
            self.assertIn('set(CPACK_DEBIAN_DEBUGINFO_PACKAGE "ON")', file.read(), "the test tree's has symbols")


if __name__ == "__main__":
    unittest.main()
