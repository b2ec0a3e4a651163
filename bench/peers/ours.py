"""Our player, driven as a user drives it: its menu, the file dialog and the two boxes, then a whole play."""

import os
import re
import time

import cpu_steps
import desktop as desk
import inputs
import players
import sound

MAIN_TITLE = "BivoraPlayer - monitor principale"
MIRROR_TITLE = "BivoraPlayer - monitor secondario"


class Trace:
    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def count(self, prefix):
        return sum(1 for line in self.lines() if line.startswith(prefix))

    def wait(self, prefix, count=1, timeout=15, interval=desk.POLL):
        return desk.wait(lambda: self.count(prefix) >= count, timeout, f"the trace never showed {prefix!r} "
                         f"{count} time(s): {self.lines()[-8:]}", interval)


def _open_file(desktop, trace, main, mirror, path, result):
    """Menu, Apri file, the path typed into the dialog, then through the information box to the question."""
    x = desktop.x
    centre = (desk.MONITOR0[0] + desk.MONITOR0[2] // 2, desk.MONITOR0[1] + desk.MONITOR0[3] // 2)
    menus = trace.count("menu opened")
    desktop.xdotool("mousemove", *centre, "click", 3)
    trace.wait("menu opened", menus + 1)
    desktop.xdotool("key", "a")
    trace.wait("dialog open-file")
    desk.wait(lambda: x.active_window() not in (None, main, mirror), 10, "the file dialog did not take the focus")
    desktop.xdotool("key", "ctrl+a")
    desktop.xdotool("type", "--delay", 12, "--", path)
    desktop.xdotool("key", "Return")
    pressed = time.monotonic()
    trace.wait("dialog information", 1, 15, interval=0.002)
    result["ok_to_box_s"] = time.monotonic() - pressed
    desk.wait(lambda: x.find("BivoraMediaPlayer") and x.active_window() in x.find("BivoraMediaPlayer"), 10,
              "the information box did not take the focus")
    desktop.xdotool("key", "Return")
    trace.wait("dialog confirmation")
    desk.wait(lambda: x.find("Confirm") and x.active_window() in x.find("Confirm"), 10,
              "the question did not take the focus")
    return centre


def play_ours(desktop, binary, clip, path, rate, profile_path=None):
    """One play of ours driven as a user would; with profile_path, perf also records where its CPU goes over
    steady playback."""
    trace_path = os.path.join(desktop.folder, "trace.txt")
    if os.path.exists(trace_path):
        os.remove(trace_path)
    trace = Trace(trace_path)
    # The renderer's end-of-play line reads counters the sink keeps anyway: it costs nothing during the play.
    env = {"BIVORA_TEST_TRACE": trace_path, "BIVORA_TEST_RENDER_STATS": "1"}
    if desktop.sound:
        env.update(desktop.sound.env())
    play = players.Play(desktop, [binary], clip, players.pictures_of("bivora", clip), rate, env)
    beeps = sound.BeepRecorder(desktop.sound) if desktop.sound and clip.audio else None
    x = desktop.x
    result = {"player": "bivora", "input": clip.name}
    recording = None
    try:
        main, mirror = desk.wait(lambda: (x.find(MAIN_TITLE) or [None])[0] and (x.find(MIRROR_TITLE) or [None])[0]
                                 and (x.find(MAIN_TITLE)[0], x.find(MIRROR_TITLE)[0]), 20, "the windows never showed")
        result["launch_s"] = time.monotonic() - play.started
        if beeps:
            beeps.start()
        play.keeper.adopt([main, mirror])
        play.keeper.keep()
        if not desk.wait(play.keeper.in_place, 3):
            desk.log(f"  windows not where asked: {play.keeper.geometry()}")
        centre = _open_file(desktop, trace, main, mirror, path, result)
        play.counter.start()
        time.sleep(0.2)
        # A frame on screen before Yes (a prerolled picture) would make the first-frame figures meaningless.
        result["picture_before_yes"] = sorted(play.counter.first)
        desktop.xdotool("key", "Return")
        yes = time.monotonic()
        desk.wait(lambda: play.counter.showing("main") and play.counter.showing("mirror"), 15)
        for window in ("main", "mirror"):
            at = play.counter.first.get(window)
            result[f"yes_to_first_{window}_s"] = at - yes if at is not None else None
        started = play.counter.first.get("main") or yes
        if profile_path:
            play.watch(started, started + players.CPU_FROM)
            recording = cpu_steps.Recording(play.process.pid, profile_path)
        play.watch(started, started + inputs.SECONDS + 1.5)
        if not play.counter.showing("main"):
            result["error"] = "no frame in the main window"
        menus = trace.count("menu opened")
        desktop.xdotool("mousemove", *centre, "click", 3)
        trace.wait("menu opened", menus + 1)
        desktop.xdotool("key", "e")
    except TimeoutError as error:
        result["error"] = str(error)
    finally:
        result["quit_cleanly"] = play.finish(10)
        if beeps:
            beeps.stop()
            result["sound"] = sound.offsets(beeps.beeps(clip.fps), play.counter.first_seen, clip.fps)
            main = play.counter.first_seen["main"]
            if 0 in main:
                # When the first frames came, from the first: a start that runs ahead and then stops shows here.
                result["start_frames_ms"] = [round(1000 * (main[i] - main[0])) for i in sorted(main)[:12]]
    play.figures(result)
    counts = re.findall(r"video renderer: rendered (\d+) dropped (\d+)", play.text())
    if counts:
        # The main sink's own counters: frames the decoder dropped before it never reach them.
        result["sink_rendered"] = sum(int(r) for r, _ in counts)
        result["sink_dropped"] = sum(int(d) for _, d in counts)
    if "error" in result:
        desk.log("  ours:", result["error"])
        desk.log("  output tail:", play.text()[-600:].replace("\n", " | "))
    play.remove()
    if recording and "error" not in result:
        recording.add_to(result)
    return result
