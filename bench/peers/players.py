"""One player on the desktop: its process tree's CPU and memory, its windows kept in place, its frames counted."""

import os
import shutil
import subprocess
import tempfile
import time

import cpu_steps
import desktop as desk
import inputs
import screen
import sound

BENCH_USER = "bivorabench"  # VLC refuses to run as root
PLAYER_CORES = "0,1"
PLAYER_CORE_SET = {0, 1}
# CPU is counted over steady playback: from 1 s after the first frame to 2 s before the end.
CPU_FROM, CPU_TO = 1.0, inputs.SECONDS - 2.0
PEERS = ("gst-play", "mpv", "vlc-clone", "vlc")


def _children_map():
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as file:
                    fields = file.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except (OSError, IndexError):
                pass
    return children


def tree_sample(pid):
    """(CPU seconds, resident-peak KiB) of a process and all its descendants; reaped children count too."""
    children = _children_map()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu, hwm, todo = 0, 0, [pid]
    while todo:
        p = todo.pop()
        todo.extend(children.get(p, []))
        try:
            with open(f"/proc/{p}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
            cpu += sum(int(v) for v in fields[11:15])  # utime stime cutime cstime
            with open(f"/proc/{p}/status") as file:
                for line in file:
                    if line.startswith("VmHWM:"):
                        hwm += int(line.split()[1])
        except (OSError, IndexError):
            pass
    return cpu / ticks, hwm


def busiest_descendant(pid):
    """The process under pid (pid included) that has used the most CPU: the player itself, under runuser or env."""
    children = _children_map()
    best, most, todo = pid, -1, [pid]
    while todo:
        p = todo.pop()
        todo.extend(children.get(p, []))
        try:
            with open(f"/proc/{p}/stat") as file:
                used = sum(int(v) for v in file.read().rsplit(")", 1)[1].split()[11:13])
        except (OSError, IndexError):
            continue
        if used > most:
            best, most = p, used
    return best


def cores_busy(cores):
    """CPU seconds the given cores have spent busy since boot, whoever ran on them."""
    busy = 0
    with open("/proc/stat") as file:
        for line in file:
            name, *fields = line.split()
            if name.startswith("cpu") and name[3:].isdigit() and int(name[3:]) in cores:
                values = [int(v) for v in fields[:8]]
                busy += sum(values) - values[3] - values[4]  # all but idle and iowait
    return busy / os.sysconf("SC_CLK_TCK")


def wait_for_quiet_cores(timeout, threshold=0.05):
    """Waits (up to timeout seconds) for a second in which others use the players' cores less than threshold
    s/s; returns the last second's figure. Helps on a shared machine; the figure of each play says the rest."""
    deadline = time.monotonic() + timeout
    while True:
        before = cores_busy(PLAYER_CORE_SET)
        time.sleep(1.0)
        busy = cores_busy(PLAYER_CORE_SET) - before
        if busy < threshold or time.monotonic() >= deadline:
            return busy


class Meter:
    """Samples a tree every 100 ms: CPU over [start, end] of steady playback, peak memory throughout."""

    def __init__(self, pid, xvfb_pid):
        self.pid, self.xvfb_pid = pid, xvfb_pid
        self.peak = 0
        self.start = self.end = None  # (time, cpu, xvfb cpu, busy time of the players' cores)
        self.last = 0.0

    def tick(self, first_frame_at):
        now = time.monotonic()
        if now - self.last < 0.1:
            return
        self.last = now
        cpu, hwm = tree_sample(self.pid)
        self.peak = max(self.peak, hwm)
        if first_frame_at is None:
            return
        sample = (now, cpu, tree_sample(self.xvfb_pid)[0], cores_busy(PLAYER_CORE_SET))
        if self.start is None and now >= first_frame_at + CPU_FROM:
            self.start = sample
        elif self.start is not None and now <= first_frame_at + CPU_TO:
            self.end = sample

    def result(self):
        """CPU s/s of the player, of the X server, and of everything else on the players' cores (noise)."""
        if not self.start or not self.end or self.end[0] - self.start[0] < 5:
            return None, None, None
        span = self.end[0] - self.start[0]
        player, xvfb, busy = ((self.end[i] - self.start[i]) / span for i in (1, 2, 3))
        return player, xvfb, max(0.0, busy - player)


class Play:
    """One player process on the desktop, pinned to the players' cores, its output in a folder of its own;
    with the keeper of its windows and the counter of the frames they show."""

    def __init__(self, desktop, argv, clip, pictures, rate, env=None, user=None):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(dir=desktop.folder)
        os.chmod(self.folder, 0o777)
        env = dict(desktop.env, **(env or {}))
        if user:
            home = os.path.expanduser(f"~{user}")
            argv = ["runuser", "-u", user, "--", "env", f"HOME={home}", f"DISPLAY={desktop.display}",
                    f"XAUTHORITY={desktop.xauthority}", *argv]
        self.before = set(desktop.x.clients())
        self.keeper = desk.Keeper(desktop, len(pictures))
        self.counter = screen.FrameCounter(desktop.display, pictures, clip.frames, rate)
        self.output_path = os.path.join(self.folder, "output.txt")
        self.output = open(self.output_path, "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen(["taskset", "-c", PLAYER_CORES, *argv], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True)
        self.meter = Meter(self.process.pid, desktop.xvfb.pid)
        self.half_way = None

    def new_windows(self):
        return [w for w in self.desktop.x.clients() if w not in self.before and self.desktop.x.viewable(w)]

    def keep_windows(self):
        self.keeper.adopt(self.new_windows())
        self.keeper.keep()

    def watch(self, first, until):
        """Keeps the windows in place and measures until `until` or the player's end; notes the geometry
        half-way through the play."""
        while time.monotonic() < until and self.process.poll() is None:
            self.keep_windows()
            self.meter.tick(first)
            if self.half_way is None and time.monotonic() >= first + inputs.SECONDS / 2:
                self.half_way = self.keeper.geometry()
            time.sleep(0.02)

    def text(self):
        if not self.output.closed:
            self.output.flush()
        with open(self.output_path, "rb") as file:
            return file.read().decode(errors="replace")

    def finish(self, timeout):
        """Waits for the player to end by itself (it reached the end of the stream), else ends it."""
        try:
            self.process.wait(timeout)
            ended = True
        except subprocess.TimeoutExpired:
            ended = False
        desk.stop_group(self.process)
        self.output.close()
        self.counter.stop()
        return ended

    def figures(self, result):
        """What every play reports, whichever the player."""
        result["cpu"], result["xvfb_cpu"], result["others_cpu"] = self.meter.result()
        result["peak_mib"] = self.meter.peak / 1024
        result["expected"] = self.counter.frames
        result["shown"] = self.counter.shown()
        result["missing"] = self.counter.missing()
        result["reads_per_s"] = self.counter.reads_per_second()
        result["misreads"] = self.counter.out_of_range
        result["geometry_half_way"] = self.half_way
        result["replaced"] = self.keeper.replaced
        lags = {}
        for lag in self.counter.mirror_lags():
            lags[lag] = lags.get(lag, 0) + 1
        result["mirror_lag"] = {str(k): v for k, v in sorted(lags.items())}

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def pictures_of(player, clip):
    """Where each window's picture is on the screen: mains letterbox; our mirror stretches, VLC's second
    clone window letterboxes like its first."""
    main = screen.picture_area(desk.MONITOR0, clip, letterbox=True)
    if player == "bivora":
        return {"main": main, "mirror": screen.picture_area(desk.MONITOR1, clip, letterbox=False)}
    if player == "vlc-clone":
        return {"main": main, "mirror": screen.picture_area(desk.MONITOR1, clip, letterbox=True)}
    return {"main": main}


def peer_command(name):
    w, h = desk.MONITOR0[2], desk.MONITOR0[3]
    if name == "gst-play":
        # What our renderer builds under Xvfb, at the size our surface gives it (the window's).
        sink = (f"videoscale add-borders=false n-threads=2 ! video/x-raw,width={w},height={h},pixel-aspect-ratio=1/1 "
                "! videoconvert n-threads=2 ! ximagesink handle-events=false pixel-aspect-ratio=1/1")
        return ["gst-play-1.0", "--no-interactive", "--videosink", sink, "--audiosink", "pulsesink"], None
    if name == "mpv":
        return ["mpv", "--no-config", "--vo=x11", "--ao=pulse", f"--geometry={w}x{h}+0+0", "--no-osc",
                "--no-input-default-bindings", "--msg-level=all=warn"], None
    if name in ("vlc", "vlc-clone"):
        argv = ["vlc", "-I", "dummy", "--no-video-title-show", "--play-and-exit", "--no-embedded-video",
                "--aout=pulse", "--no-qt-privacy-ask", "--no-metadata-network-access"]
        if name == "vlc-clone":
            argv[1:1] = ["--video-splitter=clone", "--clone-count=2", "--vout=xcb_x11"]
        return argv, BENCH_USER
    raise ValueError(name)


def play_peer(desktop, name, clip, path, rate, profile_path=None):
    """One play of a peer, started on the file as its users start it; with profile_path, perf also records where
    its CPU goes over steady playback."""
    argv, user = peer_command(name)
    # Every player's sound goes to the same null sink as ours, through its PulseAudio output, as its users hear it.
    env = desktop.sound.env() if desktop.sound else {}
    if user and env:
        argv = ["env", *(f"{k}={v}" for k, v in env.items()), *argv]
    beeps = sound.BeepRecorder(desktop.sound) if desktop.sound and clip.audio else None
    if beeps:
        beeps.start()
    play = Play(desktop, [*argv, path], clip, pictures_of(name, clip), rate, env=env, user=user)
    result = {"player": name, "input": clip.name}
    first, recording = None, None
    try:
        play.counter.start()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and play.process.poll() is None:
            play.keep_windows()
            play.meter.tick(None)
            if play.keeper.complete() and play.counter.showing("main"):
                first = play.counter.first["main"]
                result["first_frame_s"] = first - play.started
                break
            time.sleep(desk.POLL)
        if first is None:
            result["error"] = "no frame on monitor 0 within 20 s"
        else:
            if profile_path:
                play.watch(first, first + CPU_FROM)
                recording = cpu_steps.Recording(busiest_descendant(play.process.pid), profile_path)
            play.watch(first, first + inputs.SECONDS + 5)
    finally:
        play.finish(1 if first is None else max(0.1, first + inputs.SECONDS + 8 - time.monotonic()))
        if beeps:
            beeps.stop()
            result["sound"] = sound.offsets(beeps.beeps(clip.fps), play.counter.first_seen, clip.fps)
    play.figures(result)
    play.remove()
    if recording and "error" not in result:
        recording.add_to(result)
    return result


def reader_cost(desktop, rate, seconds=3.0):
    """X server CPU seconds per second that the screen reads alone cost, on an idle desktop: part of every
    player's X server figure."""
    counter = screen.FrameCounter(desktop.display, pictures_of("bivora", inputs.INPUTS["1080p30-h264-aac"]), 1, rate)
    before = tree_sample(desktop.xvfb.pid)[0]
    counter.start()
    time.sleep(seconds)
    counter.stop()
    return (tree_sample(desktop.xvfb.pid)[0] - before) / seconds, counter.reads_per_second()
