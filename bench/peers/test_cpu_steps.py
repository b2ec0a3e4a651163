#!/usr/bin/env python3
"""The profile's steps: perf's text read back sample by sample, each sample given to the pass that called it, and
every step's function names still found in the player (a rename would move its cost to "other" unseen).

    test_cpu_steps.py [-v]      with BIVORA_PLAYER set to the player's binary for the names' check
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpu_steps  # noqa: E402

LIBYUV = "/usr/lib/x86_64-linux-gnu/libyuv.so.0"
LIBC = "/usr/lib/x86_64-linux-gnu/libc.so.6"
PLAYER = "/usr/bin/BivoraMediaPlayer"

# As `perf script -F comm,tid,ip,sym,dso` prints them.
SCRIPT = f"""BivoraMediaPla 4242 
\t          2a1f0 ScaleARGBRowDownEven_AVX2 ({LIBYUV})
\t          3b000 pixels::WidenScaleClip(pixels::BgrRows const&) ({PLAYER})
\t          3b100 platform::PictureScaler::RenderInto(platform::Bitmap const&) ({PLAYER})
\t          10000 QWidget::event(QEvent*) (/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6.4.2)

bivora-rows 4243 
\t         16e0ba __memmove_avx_unaligned_erms ({LIBC})
\t          3c000 video::FrameCopier::Copy(int) ({PLAYER})

queue0:src 4244 
\tffffffff81000cb2 asm_exc_page_fault ([kernel.kallsyms])
\t          3c000 video::FrameCopier::Copy(int) ({PLAYER})

aqueue:src 4245 
\t          51000 ff_aac_decode_frame (/usr/lib/x86_64-linux-gnu/libavcodec.so.59)
\t          3d000 (anonymous namespace)::LibavAudioDecoder::HandleFrame() (/usr/lib/gstreamer-1.0/libgstbivoradecoders.so)
"""


class PerfText(unittest.TestCase):
    def test_each_sample_goes_to_the_nearest_pass_that_called_it(self):
        read = list(cpu_steps.samples(SCRIPT))
        self.assertEqual([thread for thread, _ in read],
                         ["BivoraMediaPla 4242", "bivora-rows 4243", "queue0:src 4244", "aqueue:src 4245"])
        self.assertEqual(read[0][1][2], ("platform::PictureScaler::RenderInto(platform::Bitmap const&)", PLAYER))
        self.assertEqual([cpu_steps.classify(chain) for _, chain in read], [
            "the mirror's widening and scaling (its paint)",  # not Qt's, though Qt called the paint
            "the tap's copy into a new bitmap",  # libc's memmove, for the copy
            "the kernel, for the tap's copy into a new bitmap",  # the kernel's, and whose page it faulted in
            "sound: decoding and output",  # libavcodec decoding sound is not the picture's decoding
        ])

    def test_a_chain_that_names_no_step_is_other(self):
        self.assertEqual(cpu_steps.classify([("[unknown]", "[unknown]"), ("malloc", LIBC)]), cpu_steps.OTHER)


@unittest.skipUnless(os.environ.get("BIVORA_PLAYER"), "BIVORA_PLAYER names no player")
class StepNames(unittest.TestCase):
    def test_every_step_named_by_its_functions_names_functions_the_player_has(self):
        player = os.environ["BIVORA_PLAYER"]
        folder = os.path.join(os.path.dirname(player), "gstreamer-1.0")
        objects = [player] + sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".so"))
        names = subprocess.run(["nm", "-C", *objects], capture_output=True, text=True, check=True).stdout
        for step, symbols, _ in cpu_steps.STEPS:
            for symbol in symbols:
                with self.subTest(step=step, symbol=symbol):
                    self.assertIn(symbol, names)


if __name__ == "__main__":
    unittest.main()
