"""When the sound is heard against when its frame is seen: a PulseAudio null sink of the bench's own, recorded
from its monitor on the same clock (time.monotonic) as the screen reads of the frame-index strip.

Every input with sound carries a beep at every 30th frame (30 ms at frame 0, 10 ms after); the offset of a beep
is the moment its first sample reached the null sink less the moment its frame first showed in a window:
positive when the sound comes after the picture. The null sink runs just ahead of the moment, as a sound card
does, so the moment a sample reaches it is the moment a listener would hear it.
"""

import os
import shutil
import subprocess
import tempfile
import threading
import time

import desktop as desk
from inputs import BEEP_EVERY, BEEP_MS, FIRST_BEEP_MS

RATE = 48000
CHUNK = 240  # samples per read: 5 ms
# A beep starts where the level rises over this after at least QUIET seconds below it.
LEVEL, QUIET = 4000, 0.1
PAUSE = 0.05  # s: a read this much later than its samples follows a pause in the monitor's timeline
FIRST_SECOND = 1.0  # the steady offset counts the beeps after this much of the play


class NullSinkServer:
    """A PulseAudio server of the bench's own with one null sink as its default: players reach it through
    PULSE_SERVER, nothing else on the machine sees it."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="bivora-pulse-")
        os.chmod(self.folder, 0o755)
        self.socket = os.path.join(self.folder, "native")
        self.address = f"unix:{self.socket}"
        env = dict(os.environ, PULSE_RUNTIME_PATH=self.folder, HOME=self.folder)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
             f"--load=module-native-protocol-unix socket={self.socket} auth-anonymous=1",
             f"--load=module-null-sink sink_name=bench rate={RATE} channels=2"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        desk.wait(lambda: os.path.exists(self.socket), 10, "the bench's PulseAudio server never opened its socket")
        # The socket is there before the sink: ask until the server answers with it.
        desk.wait(lambda: b"bench" in subprocess.run(["pactl", "--server", self.address, "list", "short", "sinks"],
                                                      capture_output=True).stdout, 10, "no null sink")
        # The server makes its runtime folder private as it starts: VLC, which runs as a user of the bench's own,
        # reaches the socket only if both are open again.
        os.chmod(self.folder, 0o755)
        os.chmod(self.socket, 0o777)
        # A null sink renders only while a stream plays into it, and up to its latency ahead of time: a silent
        # stream asking for 5 ms keeps it rendering all along, just ahead of the moment (as a sound card does),
        # so that its monitor's samples follow one another on a steady timeline.
        with open("/dev/zero", "rb") as silence:
            self.keeper = subprocess.Popen(
                ["pacat", "--server", self.address, "--format=s16le", f"--rate={RATE}", "--channels=1",
                 "--latency-msec=5", "--raw", "--client-name=bench-silence"], stdin=silence,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def env(self):
        return {"PULSE_SERVER": self.address}

    def close(self):
        desk.stop_group(self.keeper)
        desk.stop_group(self.process)
        shutil.rmtree(self.folder, ignore_errors=True)


def available():
    return bool(shutil.which("pulseaudio") and shutil.which("parec") and shutil.which("pactl"))


class BeepRecorder(threading.Thread):
    """Records the null sink's monitor for the whole play and keeps the moment each beep began."""

    def __init__(self, server):
        super().__init__(daemon=True)
        self.process = subprocess.Popen(
            ["parec", "--server", server.address, "-d", "bench.monitor", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=2", "--raw"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.onsets = []  # (segment, first sample, last loud sample)
        # A read can only return late, never early: within a stretch of samples without a pause, the earliest
        # (read time - samples so far / rate) is when that stretch's sample 0 reached the monitor. An idle null
        # sink renders nothing, so the monitor's timeline has pauses: a read far later than its samples starts
        # a new stretch.
        self.zeros = []

    def run(self):
        samples, quiet_since = 0, -int(QUIET * RATE)
        pipe = self.process.stdout
        while True:
            data = pipe.read(2 * CHUNK)
            if not data:
                return
            now = time.monotonic()
            values = memoryview(data[:len(data) // 2 * 2]).cast("h")
            zero = now - (samples + len(values)) / RATE
            if not self.zeros or zero > self.zeros[-1] + PAUSE:
                self.zeros.append(zero)
            else:
                self.zeros[-1] = min(self.zeros[-1], zero)
            for offset, value in enumerate(values):
                if abs(value) > LEVEL:
                    if samples + offset - quiet_since >= QUIET * RATE:
                        self.onsets.append([len(self.zeros) - 1, samples + offset, samples + offset])
                    self.onsets[-1][2] = samples + offset
                    quiet_since = samples + offset + 1
            samples += len(values)

    def start(self):
        """Starts recording and returns once samples come: the monitor's first samples take a second or more."""
        super().start()
        desk.wait(lambda: self.zeros, 10, "the null sink's monitor never gave a sample")

    def stop(self):
        desk.stop_group(self.process)
        if self.ident is not None:
            self.join(5)

    def beeps(self, fps):
        """{beep number: when it began}: the long one is beep 0, each other is numbered by its distance from
        the one before (nothing is numbered before the long one is heard)."""
        numbered, last = {}, None
        period = BEEP_EVERY / fps
        for segment, first, end in self.onsets:
            at = self.zeros[segment] + first / RATE
            if (end - first) / RATE * 1000 > (BEEP_MS + FIRST_BEEP_MS) / 2:
                last = (0, at)
            elif last is not None:
                last = (last[0] + max(1, round((at - last[1]) / period)), at)
            else:
                continue
            numbered[last[0]] = at
        return numbered


def offsets(beeps, first_seen, fps):
    """Per window: the first beep's offset and the median of those after the first second, in ms, with the
    worst of all. Beep k belongs to frame 30k; a beep whose frame a window never showed is left out."""
    figures = {}
    if not beeps:
        return figures
    for window, seen in first_seen.items():
        pairs = []
        for k, heard in sorted(beeps.items()):
            shown = seen.get(k * BEEP_EVERY)
            if shown is not None:
                pairs.append((k, 1000 * (heard - shown)))
        if not pairs:
            continue
        steady = sorted(v for k, v in pairs if k * BEEP_EVERY / fps >= FIRST_SECOND)
        figures[window] = {
            "first_ms": pairs[0][1] if pairs[0][0] == 0 else None,
            "steady_ms": steady[len(steady) // 2] if steady else None,
            "worst_ms": max((v for _, v in pairs), key=abs),
            "beeps": len(pairs),
            "first_beeps_ms": [round(v) for _, v in pairs[:4]],
        }
    return figures
