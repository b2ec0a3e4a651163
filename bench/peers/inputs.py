"""The bench's inputs: 20 s clips made once with GStreamer's encoders, every frame carrying its own index.

Each frame shows scrolling SMPTE bars with a clock (every frame differs, so decoders work for real) and, across
its top tenth, a strip of 14 black or white columns: a white marker at each end and, between them, the 12 bits
of the frame's index, most significant first. The strip spans the whole width, so its columns stay tens of
pixels wide in both windows at every size the bench uses, and survive lossy coding.
"""

import array
import dataclasses
import hashlib
import math
import os
import subprocess
import sys

SECONDS = 20
STRIP_COLUMNS = 14  # two white markers and 12 bits of frame index
STRIP_SHARE = 10  # the strip is the top 1/STRIP_SHARE of the frame
# The strip is drawn this small and scaled up with nearest-pixel sampling: sharp column edges at any size.
_STRIP_COLUMN_PIXELS, _STRIP_ROWS = 4, 4
# The sound is silence but for a 10 ms beep of 1 kHz at the start of every 30th frame, and a 30 ms one at
# frame 0 (so that the first beep heard is known for the first even when the start goes wrong): the sound's
# own frame index, which bench/peers/sound.py hears.
BEEP_RATE, BEEP_EVERY, BEEP_MS, FIRST_BEEP_MS = 48000, 30, 10, 30


@dataclasses.dataclass(frozen=True)
class Input:
    name: str
    label: str  # as the report's table shows it
    container: str
    width: int
    height: int
    fps: int
    video: str
    audio: str = None
    seconds: int = SECONDS

    @property
    def frames(self):
        return self.seconds * self.fps

    def video_encoder(self):
        key_every = 2 * self.fps
        if self.video == "h264":
            bitrate = 8000 if self.height <= 1080 else 25000
            return f"x264enc speed-preset=faster bitrate={bitrate} key-int-max={key_every} ! h264parse"
        if self.video == "h264-high-b":
            return (f"x264enc speed-preset=faster bitrate=12000 key-int-max={key_every} bframes=3 b-adapt=true ! "
                    "video/x-h264,profile=high ! h264parse")
        if self.video == "h264-interlaced":
            # Both fields of a frame from one picture (the strip stays whole), coded as fields: the decoder hands
            # on interleaved frames, and each player deinterlaces them.
            return ("interlace field-pattern=2:2 top-field-first=true ! "
                    f"x264enc speed-preset=faster bitrate=8000 key-int-max={key_every} interlaced=true ! h264parse")
        if self.video == "h265":
            return f"x265enc speed-preset=veryfast bitrate=10000 key-int-max={key_every} ! h265parse"
        if self.video == "h265-main10":
            return (f"videoconvert ! video/x-raw,format=I420_10LE ! "
                    f"x265enc speed-preset=veryfast bitrate=10000 key-int-max={key_every} ! "
                    "video/x-h265,profile=main-10 ! h265parse")
        if self.video == "vp9":
            return (f"vp9enc deadline=1 cpu-used=8 threads=8 row-mt=true target-bitrate=4000000 "
                    f"keyframe-max-dist={key_every}")
        if self.video == "av1":
            return (f"av1enc usage-profile=realtime cpu-used=8 threads=8 row-mt=true "
                    f"target-bitrate=3000 keyframe-max-dist={key_every} ! av1parse")
        if self.video == "mpeg2":
            # mjpegtools' encoder: libav's refuses every frame rate in this GStreamer (it reads a time base of 1 ns).
            return (f"mpeg2enc format=3 constraints=false bitrate=15000 bufsize=1000 max-gop-size={key_every // 2} ! "
                    "mpegvideoparse")
        raise ValueError(self.video)

    def pipeline(self, location):
        """The gst-launch pipeline that makes this input; the strip's frames come in on stdin."""
        w, h, fps = self.width, self.height, self.fps
        strip_w, strip_h = STRIP_COLUMNS * _STRIP_COLUMN_PIXELS, _STRIP_ROWS
        mux = {"webm": "webmmux", "ts": "mpegtsmux"}.get(self.container, "mp4mux")
        text = (
            f"compositor name=c background=black ! video/x-raw,format=I420,width={w},height={h},framerate={fps}/1 ! "
            f"{self.video_encoder()} ! queue ! {mux} name=m ! filesink location={location} "
            f"videotestsrc num-buffers={self.frames} pattern=smpte horizontal-speed=4 ! "
            f"video/x-raw,width={w},height={h},framerate={fps}/1 ! "
            f"timeoverlay valignment=center font-desc=Sans,{h // 20} ! c.sink_0 "
            f"fdsrc fd=0 blocksize={strip_w * strip_h} ! "
            f"rawvideoparse format=gray8 width={strip_w} height={strip_h} framerate={fps}/1 ! "
            f"videoscale method=nearest-neighbour ! video/x-raw,width={w},height={h // STRIP_SHARE} ! "
            "videoconvert ! c.sink_1")
        if self.audio:
            encoder = {"aac": "avenc_aac", "mp2": "avenc_mp2 bitrate=192000 ! mpegaudioparse"}.get(self.audio, "opusenc")
            text += (f" filesrc location={location}.beeps ! "
                     f"rawaudioparse format=pcm pcm-format=s16le sample-rate={BEEP_RATE} num-channels=1 ! "
                     f"audioconvert ! audio/x-raw,channels=2 ! {encoder} ! queue ! m.")
        return text

    def file_name(self):
        # The recipe is part of the name: change the pipeline or the strip and the cache makes the file again.
        recipe = self.pipeline("OUT") + repr((STRIP_COLUMNS, STRIP_SHARE, _STRIP_COLUMN_PIXELS, _STRIP_ROWS,
                                              BEEP_RATE, BEEP_EVERY, BEEP_MS, FIRST_BEEP_MS))
        return f"{self.name}-{hashlib.sha256(recipe.encode()).hexdigest()[:10]}.{self.container}"


INPUTS = {i.name: i for i in (
    Input("1080p30-h264-aac", "1080p30 H.264+AAC", "mp4", 1920, 1080, 30, "h264", "aac"),
    Input("720p60-vp9-opus", "720p60 VP9+Opus", "webm", 1280, 720, 60, "vp9", "opus"),
    Input("1080p60-h264", "1080p60 H.264 High, B-frames", "mp4", 1920, 1080, 60, "h264-high-b"),
    Input("1080i25-h264", "1080i25 H.264, interlaced", "mp4", 1920, 1080, 25, "h264-interlaced"),
    Input("1440p30-h265", "1440p30 H.265", "mp4", 2560, 1440, 30, "h265"),
    Input("1080p60-h265-main10", "1080p60 H.265 Main10", "mp4", 1920, 1080, 60, "h265-main10"),
    Input("2160p30-h264", "2160p30 H.264", "mp4", 3840, 2160, 30, "h264"),
    # Held out: tuned on none of the above.
    Input("720p30-av1-opus", "720p30 AV1+Opus", "webm", 1280, 720, 30, "av1", "opus"),
    Input("1080p30-mpeg2-ts", "1080p30 MPEG-2+MP2 in TS", "ts", 1920, 1080, 30, "mpeg2", "mp2"),
)}


def strip_frame(index):
    """One frame of the strip, gray8, as the pipeline reads it from stdin."""
    bits = [True] + [bool(index >> (STRIP_COLUMNS - 3 - i) & 1) for i in range(STRIP_COLUMNS - 2)] + [True]
    row = b"".join((b"\xff" if bit else b"\x00") * _STRIP_COLUMN_PIXELS for bit in bits)
    return row * _STRIP_ROWS


def beeps(clip):
    """The whole sound track, mono s16le at BEEP_RATE."""
    total = clip.seconds * BEEP_RATE
    def beep(ms):
        return array.array("h", (int(26000 * math.sin(2 * math.pi * 1000 * i / BEEP_RATE))
                                 for i in range(BEEP_RATE * ms // 1000)))
    track = array.array("h", bytes(2 * total))
    for frame in range(0, clip.frames, BEEP_EVERY):
        start = frame * BEEP_RATE // clip.fps
        sound = beep(FIRST_BEEP_MS if frame == 0 else BEEP_MS)
        track[start:start + len(sound)] = sound[:total - start]
    return track.tobytes()


def generate(clip, path, timeout=None):
    """Makes one input at path (its sound track beside it for the while); True when it worked. A pipeline still
    running after timeout seconds is killed and raises subprocess.TimeoutExpired."""
    if clip.audio:
        with open(path + ".beeps", "wb") as file:
            file.write(beeps(clip))
    try:
        argv = ["gst-launch-1.0", "-q", "-e", *clip.pipeline(path).split()]
        feeder = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        try:
            feeder.communicate(b"".join(strip_frame(i) for i in range(clip.frames)), timeout=timeout)
        except subprocess.TimeoutExpired:
            feeder.kill()
            feeder.wait()
            raise
        return feeder.returncode == 0
    finally:
        if clip.audio:
            os.remove(path + ".beeps")


def make(folder, names, log):
    """The path of every named input in the cache folder, generating those not there yet."""
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o755)
    paths = {}
    for name in names:
        clip = INPUTS[name]
        path = os.path.join(folder, clip.file_name())
        paths[name] = path
        if os.path.exists(path):
            continue
        log("generating", path)
        if not generate(clip, path + ".part"):
            sys.exit(f"could not make {path}")
        os.rename(path + ".part", path)
        os.chmod(path, 0o644)
    return paths
