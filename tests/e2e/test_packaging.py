"""What installing gives a user: the binary, its icon and desktop entry, the version record, a package."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import TWO_MONITORS, Player  # noqa: E402

BUILD = os.environ.get("BIVORA_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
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


class Packaging(E2ETestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bivora-install-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_install_puts_binary_icon_and_desktop_entry_in_place(self):
        prefix = os.path.join(self.folder, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
        binary = os.path.join(prefix, "bin", "BivoraMediaPlayer")
        self.assertTrue(os.access(binary, os.X_OK))
        for key, value in VERSION_RECORD.items():
            self.assertEqual(version_record(binary).get(key), value, key)
        entry = desktop_entry(os.path.join(prefix, "share", "applications", "bivoramediaplayer.desktop"))
        self.assertEqual(entry["Name"], "BivoraMediaPlayer")
        self.assertEqual(entry["Exec"], "BivoraMediaPlayer")
        self.assertEqual(entry["Comment"], "Player video multimonitor")
        self.assertEqual(entry["X-Bivora-Version"], "1.0.0.4")
        icon = os.path.join(prefix, "share", "pixmaps", entry["Icon"] + ".xpm")
        size = subprocess.run(["identify", "-format", "%w %h %[channels]", icon], capture_output=True, text=True,
                              check=True).stdout.split()
        self.assertEqual(size[:2], ["51", "32"])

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
        for dependency in ("libqt6widgets6", "libgstreamer1.0-0", "libyuv0", "gstreamer1.0-plugins-good"):
            self.assertIn(dependency, info)
        root = os.path.join(self.folder, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        binary = next(os.path.join(d, "BivoraMediaPlayer") for d, _, files in os.walk(root)
                      if "BivoraMediaPlayer" in files)
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        os.environ["BIVORA_PLAYER"] = binary
        player = Player(desktop)
        self.assertEqual(player.quit(), 0)


if __name__ == "__main__":
    unittest.main()
