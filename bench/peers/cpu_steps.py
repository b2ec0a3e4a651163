"""Where our player's CPU goes in one play: perf's samples over steady playback, each given to the step it served."""

import collections
import os
import shutil
import subprocess

FREQUENCY = 499  # samples a second of CPU: each sample stands for 1/FREQUENCY s
SECONDS = 10.0

# Each sample goes to the first of these that a frame of its call chain matches, from the sampled function
# outwards: a libyuv row kernel belongs to whichever pass called it, a memcpy to the copy that called it.
# (step, what the frame's symbol contains, what its library's name contains)
STEPS = (
    ("the mirror's widening and scaling (its paint)", ("PictureScaler",), ()),
    ("the main window's widening and scaling", ("BgrWidenScale",), ()),
    ("the tap's conversion to BGR", ("ConvertYuvRows", "YuvToBgr", "bivora_yuv_to_bgr"), ()),
    ("the tap's copy into a new bitmap", ("FrameCopier",), ()),
    ("the main window's output (shared image)", ("X11ImageSink", "X11Output", "X11Image"), ()),
    ("conversion and scaling (libswscale)", (), ("libswscale",)),
    ("X11 output (xcb, Xlib)", (), ("libxcb", "libX11")),
    ("deinterlacing", (), ("libgstdeinterlace", "libdeinterlace_plugin")),
    ("sound: decoding and output", ("LibavAudioDecoder",), ("libpulse", "libgstpulseaudio", "libgstaudio",
                                                              "libopus", "libgstopus")),
    ("decoding", ("LibavVideoDecoder", "Dav1dDecoder"),
     ("libavcodec", "libdav1d", "libvpx", "libde265", "libmpeg2", "libgstlibav", "libgstvpx", "libgstbivora")),
    ("Qt: events, painting, the mirror's flush", (), ("libQt6",)),
    ("GStreamer and GLib", (), ("libgstreamer", "libgstbase", "libgstvideo", "libglib", "libgobject",
                                 "libgstcoreelements", "libgstplayback", "libgstisomp4", "libgstmatroska",
                                 "libgstmpegts", "libgstvideoparsers")),
    ("the kernel", (), ("[kernel",)),
)
KERNEL, OTHER = "the kernel", "other"
# Costs a peer that converts and scales each window once from the decoded picture (VLC's clone) does not have.
CONTRACT = ("the tap's conversion to BGR", "the tap's copy into a new bitmap")


def available():
    """Whether perf can sample a process here (it needs the CPU clock event and, as a user, a low paranoia level)."""
    if not shutil.which("perf"):
        return False
    probe = subprocess.run(["perf", "record", "-e", "cpu-clock", "-o", "/dev/null", "--", "true"],
                           capture_output=True)
    return probe.returncode == 0


class Recording:
    """perf recording one process's threads with their call chains (DWARF: Debian's libraries keep no frame
    pointers) for a fixed time, from now."""

    def __init__(self, pid, path, seconds=SECONDS):
        self.path, self.seconds = path, seconds
        self.process = subprocess.Popen(
            ["perf", "record", "-q", "-e", "cpu-clock", "-F", str(FREQUENCY), "--call-graph", "dwarf,16384",
             "-p", str(pid), "-o", path, "--", "sleep", str(seconds)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def add_to(self, result):
        """Puts the profile into a play's result once the play is over (reading it takes a while), or an error
        when perf recorded nothing."""
        try:
            self.process.wait(self.seconds + 60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if os.path.exists(self.path) and os.path.getsize(self.path) > 0:
            result["profile"] = profile(self.path, self.seconds)
        else:
            result["error"] = "perf recorded nothing"


def step_of(chain):
    for index, (symbol, library) in enumerate(chain):
        for step, symbols, libraries in STEPS:
            if any(s in symbol for s in symbols) or any(lib in library for lib in libraries):
                return step, index
    return OTHER, len(chain)


def classify(chain):
    """The step of one sample, from its frames as (symbol, library), the sampled one first. The kernel's time is
    named with the step it worked for (a page fault in a copy, a wake-up of the row workers)."""
    step, index = step_of(chain)
    if step == KERNEL:
        served, _ = step_of([frame for frame in chain[index:] if "[kernel" not in frame[1]])
        return f"{KERNEL}, for {served}"
    if step == "decoding" and any("Audio" in symbol for symbol, _ in chain):
        return "sound: decoding and output"
    return step


def samples(script_text):
    """(thread, call chain) of each sample in `perf script`'s text: a header line per sample (the thread's name
    and id), then a line per frame after a tab."""
    thread, chain = None, None
    for line in script_text.splitlines():
        if not line.strip():
            if chain is not None:
                yield thread, chain
            chain = None
        elif line[0] == "\t":
            if chain is None:
                continue
            # "\t    7f12ab34 symbol (/usr/lib/x86_64-linux-gnu/libyuv.so.0)"
            body = line.strip().split(" ", 1)
            symbol, _, library = (body[1] if len(body) > 1 else "").rpartition(" (")
            chain.append((symbol, library.rstrip(")")))
        else:
            thread, chain = " ".join(line.split()), []
    if chain is not None:
        yield thread, chain


def profile(path, seconds=SECONDS):
    """CPU seconds per second of playback for each step and each thread ("name id"), from a recording of
    `seconds`, and the number of samples."""
    script = subprocess.run(["perf", "script", "-i", path, "-F", "comm,tid,ip,sym,dso", "--no-inline"],
                            capture_output=True, text=True, errors="replace").stdout
    by_step, by_thread = collections.Counter(), collections.Counter()
    for thread, chain in samples(script):
        by_step[classify(chain)] += 1
        by_thread[thread] += 1

    def rates(counter):
        return {name: n / FREQUENCY / seconds for name, n in counter.most_common()}
    return {"steps": rates(by_step), "threads": rates(by_thread), "samples": sum(by_step.values()),
            "seconds": seconds}
