#!/usr/bin/env python3
"""The frame-index strip end to end: made by the inputs' own recipe, coded, decoded, scaled to each window's
picture as the players show it, and read back by the screen reader; and what the reader must refuse."""

import array
import dataclasses
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inputs  # noqa: E402
import screen  # noqa: E402
import sound  # noqa: E402

DECODE_TIMEOUT = 120  # s: a pipeline that hangs fails its case, naming its command, before ctest's limit


def decoded(path, kind, chain, other=None):
    """The raw bytes of the file's decoded stream of one kind (video or audio) after chain. A stream of the other
    kind, when the file has one, goes to a sink of its own: left unlinked, its pad answers not-linked."""
    argv = ["gst-launch-1.0", "-q", "filesrc", f"location={path}", "!", "decodebin", "name=d",
            "d.", "!", f"{kind}/x-raw", "!", *chain, "!", "fdsink", "fd=1"]
    if other:
        argv += ["d.", "!", f"{other}/x-raw", "!", "fakesink", "sync=false"]
    return subprocess.run(argv, check=True, capture_output=True, timeout=DECODE_TIMEOUT).stdout


def decoded_frames(path, width, height, audio):
    """Every frame of the file, decoded and scaled to width x height, as BGRx bytes."""
    raw = decoded(path, "video", ["videoconvert", "!", "videoscale", "!",
                                  f"video/x-raw,format=BGRx,width={width},height={height}"], "audio" if audio else None)
    size = width * height * 4
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def strip_row(frame, width, height):
    """The green bytes of the row the reader reads: the middle of the strip."""
    y = height // inputs.STRIP_SHARE // 2
    return frame[4 * width * y + 1:4 * width * (y + 1):4]


class StripThroughCodecs(unittest.TestCase):
    # The sizes the bench's windows give pictures: main 1920x1080, our mirror stretched to 1280x1024, VLC's
    # second window letterboxed at 1280x720, and the smallest shrink (2160p into 1280 wide).
    SIZES = [(1920, 1080), (1280, 1024), (1280, 720), (640, 360)]

    def test_every_frame_reads_back_its_index_at_every_window_size(self):
        cases = [dataclasses.replace(inputs.INPUTS["1080p30-h264-aac"], seconds=1),
                 dataclasses.replace(inputs.INPUTS["720p60-vp9-opus"], seconds=1),
                 dataclasses.replace(inputs.INPUTS["1440p30-h265"], seconds=1)]
        with tempfile.TemporaryDirectory() as folder:
            for clip in cases:
                path = os.path.join(folder, clip.file_name())
                self.assertTrue(inputs.generate(clip, path, DECODE_TIMEOUT))
                for width, height in self.SIZES:
                    with self.subTest(clip=clip.name, size=f"{width}x{height}"):
                        frames = decoded_frames(path, width, height, clip.audio)
                        self.assertEqual(len(frames), clip.frames)
                        read = [screen.read_strip(strip_row(f, width, height)) for f in frames]
                        self.assertEqual(read, list(range(clip.frames)))


def decoded_beeps(path):
    """(start, length) in seconds of every beep in the file's decoded sound, as the bench's recorder finds them."""
    raw = decoded(path, "audio", ["audioconvert", "!", "audioresample", "!",
                                  f"audio/x-raw,format=S16LE,channels=1,rate={sound.RATE}"], "video")
    samples = array.array("h", raw)
    found, quiet_since = [], -sound.QUIET * sound.RATE
    for i, value in enumerate(samples):
        if abs(value) > sound.LEVEL:
            if i - quiet_since >= sound.QUIET * sound.RATE:
                found.append([i, i])
            found[-1][1] = i
            quiet_since = i + 1
    return [(start / sound.RATE, (end - start) / sound.RATE) for start, end in found]


class SoundTrack(unittest.TestCase):
    def test_a_beep_at_every_thirtieth_frame_the_first_one_longer(self):
        cases = [dataclasses.replace(inputs.INPUTS["1080p30-h264-aac"], seconds=3),
                 dataclasses.replace(inputs.INPUTS["720p60-vp9-opus"], seconds=2)]
        with tempfile.TemporaryDirectory() as folder:
            for clip in cases:
                with self.subTest(clip=clip.name):
                    path = os.path.join(folder, clip.file_name())
                    self.assertTrue(inputs.generate(clip, path, DECODE_TIMEOUT))
                    beeps = decoded_beeps(path)
                    expected = [k * inputs.BEEP_EVERY / clip.fps for k in range(clip.frames // inputs.BEEP_EVERY)]
                    self.assertEqual(len(beeps), len(expected))
                    for (start, length), due in zip(beeps, expected):
                        # AAC's encoder delay moves its sound up to one 1024-sample frame later.
                        self.assertAlmostEqual(start, due, delta=0.025)
                    lengths = [length for _, length in beeps]
                    self.assertAlmostEqual(lengths[0], inputs.FIRST_BEEP_MS / 1000, delta=0.003)
                    for length in lengths[1:]:
                        self.assertAlmostEqual(length, inputs.BEEP_MS / 1000, delta=0.003)


class StripRefusals(unittest.TestCase):
    @staticmethod
    def row(columns, width=1400):
        """A green row of the given column values (0 or 255), each column equally wide."""
        each = width // len(columns)
        return b"".join(bytes([v]) * each for v in columns)

    def test_a_clean_strip_reads(self):
        bits = [255] + [255 if b == "1" else 0 for b in f"{1234:012b}"] + [255]
        self.assertEqual(screen.read_strip(self.row(bits)), 1234)

    def test_rows_that_are_no_strip_read_as_nothing(self):
        white, black = 255, 0
        cases = {
            "empty window": [black] * 14,
            "all white (a dialog)": [white] * 14,
            "left marker missing": [black] + [white] * 13,
            "right marker missing": [white] * 13 + [black],
            "picture narrower than the window": [black] + [white] * 12 + [black] * 1,
        }
        for name, columns in cases.items():
            with self.subTest(name):
                self.assertIsNone(screen.read_strip(self.row(columns)))

    def test_a_column_that_changes_across_its_middle_reads_as_nothing(self):
        bits = [255] + [0] * 12 + [255]
        row = bytearray(self.row(bits))
        each = len(row) // 14
        row[5 * each + each // 2:6 * each] = b"\xff" * (each - each // 2)  # column 5 half white
        self.assertIsNone(screen.read_strip(bytes(row)))

    def test_letterboxed_and_stretched_pictures(self):
        clip = inputs.INPUTS["1080p30-h264-aac"]
        cases = [((0, 0, 1920, 1080), True, (0, 0, 1920, 1080)),
                 ((1920, 0, 1280, 1024), True, (1920, 152, 1280, 720)),
                 ((1920, 0, 1280, 1024), False, (1920, 0, 1280, 1024)),
                 ((0, 0, 1000, 400), True, (144, 0, 711, 400))]
        for window, letterbox, picture in cases:
            with self.subTest(window=window, letterbox=letterbox):
                self.assertEqual(screen.picture_area(window, clip, letterbox), picture)


if __name__ == "__main__":
    unittest.main()
