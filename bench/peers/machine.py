"""What the bench needs on the machine: the players and tools installed, our player built, their versions."""

import os
import subprocess
import sys

import desktop as desk
import players

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGES = [
    "gstreamer1.0-plugins-base-apps", "gstreamer1.0-tools", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good",
    "gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly", "gstreamer1.0-libav", "gstreamer1.0-x",
    "mpv", "vlc", "vlc-plugin-base", "vlc-plugin-video-output", "vlc-plugin-video-splitter",
    "xvfb", "x11-xserver-utils", "xdotool", "openbox", "util-linux", "passwd", "procps", "imagemagick",
    "pulseaudio", "pulseaudio-utils",
]


def install():
    missing = [p for p in PACKAGES if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                                                     text=True).stdout.find("install ok installed") < 0]
    if missing:
        if os.geteuid() != 0:
            sys.exit(f"run as root to install: {' '.join(missing)}")
        desk.log("installing:", *missing)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing], check=True, env=env,
                       stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(REPO, "tools", "install-deps"), "--tests"], check=True)  # the harness too
    if subprocess.run(["id", players.BENCH_USER], capture_output=True).returncode != 0:
        subprocess.run(["useradd", "-m", players.BENCH_USER], check=True)


def build(build_dir):
    binary = os.path.join(build_dir, "BivoraMediaPlayer")
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", REPO, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "BivoraMediaPlayer"], check=True,
                   stdout=subprocess.DEVNULL)
    return binary


def versions():
    def first_line(argv, user=None):
        if user:
            argv = ["runuser", "-u", user, "--", *argv]
        try:
            out = subprocess.run(argv, capture_output=True, text=True, timeout=30).stdout
            return out.splitlines()[0] if out else "?"
        except (OSError, subprocess.TimeoutExpired):
            return "?"
    cpu = "?"
    with open("/proc/cpuinfo") as file:
        for line in file:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return {
        "cpu": f"{cpu}; {os.cpu_count()} cores online, players pinned to cores {players.PLAYER_CORES}",
        "mpv": first_line(["mpv", "--version"]),
        "vlc": first_line(["vlc", "--version"], players.BENCH_USER),
        "gstreamer": first_line(["gst-launch-1.0", "--version"]),
        "xvfb": subprocess.run(["dpkg-query", "-W", "-f=${Version}", "xvfb"], capture_output=True, text=True).stdout,
    }


def head(build_dir=None):
    """The commit the build's sources were at (the build names its source folder), else this repository's."""
    source = REPO
    cache = os.path.join(build_dir, "CMakeCache.txt") if build_dir else None
    if cache and os.path.exists(cache):
        with open(cache, encoding="utf-8", errors="replace") as file:
            for line in file:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    source = line.split("=", 1)[1].strip()
    return subprocess.run(["git", "-C", source, "log", "-1", "--format=%h %s"], capture_output=True,
                          text=True).stdout.strip()
