"""Odd paths and odd files opened through the file dialog: each plays or gives the exception box, and the
windows stay responsive after each one (the menu opens, the monitor count answers)."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import E2ETestCase  # noqa: E402
from player import APP_TITLE, TWO_MONITORS, Player  # noqa: E402

MEDIA = None
PLAYS, ERROR = "plays", "error"
COUNT_TEXT = "Disponibile(i) 2 monitor(s) nel sistema grafico di questo pc"
UNPRIVILEGED_USER = "bivoratest"


def setUpModule():
    global MEDIA
    MEDIA = tempfile.mkdtemp(prefix="bivora-hostile-")
    os.chmod(MEDIA, 0o755)
    source = os.environ.get("BIVORA_SOURCE_DIR") or os.path.join(os.path.dirname(__file__), "..", "..")
    subprocess.run([os.path.join(source, "tests", "media", "make-media"), os.path.join(MEDIA, "clips")], check=True)


def tearDownModule():
    shutil.rmtree(MEDIA, ignore_errors=True)


def clip(name):
    return os.path.join(MEDIA, "clips", name)


def copy_to(name, source="h264-aac.mp4"):
    path = os.path.join(MEDIA, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(clip(source), path)
    return path


def long_path():
    """A path of more than 260 characters (folders of 60 characters each)."""
    folder = MEDIA
    while len(folder) < 270:
        folder = os.path.join(folder, "cartella-con-un-nome-molto-lungo-" + "x" * 27)
    return copy_to(os.path.relpath(os.path.join(folder, "video.mp4"), MEDIA))


class Session:
    """One player on one desktop, with the steps a user takes to open a file and to check it still answers."""

    def __init__(self, test, desktop, player):
        self.test, self.desktop, self.player = test, desktop, player
        self.opens = 0
        self.last_error = None

    def counts(self):
        dialogs = self.player.dialogs()
        return (sum(d.kind == "exception" for d in dialogs),
                sum(d.kind == "information" and d.text == "Buffer inizializzato..." for d in dialogs))

    def file_dialog(self):
        player, desktop = self.player, self.desktop
        return next((w for w in [desktop.active_window()] if w not in (None, player.main, player.mirror)), None)

    def open(self, path, timeout=30):
        """Types the path into the open dialog; returns PLAYS (answered Yes, running) or ERROR (box closed)."""
        player, desktop = self.player, self.desktop
        errors, readies = self.counts()
        self.opens += 1
        player.choose("Apri Video")
        player.wait_trace("dialog open-file", self.opens)
        desktop.wait_until(self.file_dialog, message="the file dialog did not take the focus")
        desktop.key("ctrl+a")
        desktop.type_text(path)
        desktop.key("Return")
        desktop.wait_until(lambda: self.counts() != (errors, readies), timeout,
                           f"neither the exception box nor the ready box came for {path!r}; trace: {player.trace()}")
        if self.counts()[0] > errors:
            failure, box = player.wait_dialog("exception", errors + 1)
            self.test.assertRegex(failure.text, r"^.+ \(\$8[0-9A-F]{7}\)\.$")
            self.test.assertEqual(desktop.title(box), APP_TITLE)
            self.last_error = failure.text
            desktop.key("Return")
            desktop.wait_gone(APP_TITLE)
            return ERROR
        ready = [d for d in player.dialogs("information") if d.text == "Buffer inizializzato..."][-1]
        player.wait_box(ready.caption)
        questions, yeses, running = (len(player.dialogs("confirmation")), player.count("confirmation answered yes"),
                                     player.count("graph running"))
        desktop.key("Return")
        player.wait_dialog("confirmation", questions + 1)
        desktop.key("Return")
        player.wait_trace("confirmation answered yes", yeses + 1)
        player.wait_trace("graph running", running + 1)
        return PLAYS

    def answers(self, case):
        """The menu still opens and the monitor count answers: nothing froze."""
        player, desktop = self.player, self.desktop
        shown = len(player.dialogs("information"))
        player.choose("Conta monitor del pc")
        desktop.wait_until(lambda: len(player.dialogs("information")) > shown, 15,
                           f"after {case}, the monitor count did not answer; trace: {player.trace()}")
        counted = player.dialogs("information")[-1]
        self.test.assertEqual(counted.text, COUNT_TEXT, case)
        player.wait_box(counted.caption)
        desktop.key("Return")
        desktop.wait_until(lambda: desktop.active_window() == player.main, 10,
                           f"after {case}, the main window did not come back")


class HostilePaths(E2ETestCase):
    def start(self, env=None):
        desktop = self.start_desktop(monitors=TWO_MONITORS)
        return Session(self, desktop, Player(desktop, env=env))

    def test_odd_paths_and_odd_files_play_or_give_the_exception_box(self):
        fifo = os.path.join(MEDIA, "pipe-without-writer.mp4")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        link = os.path.join(MEDIA, "link-to-video.webm")
        if not os.path.lexists(link):
            os.symlink(clip("vp8-opus.webm"), link)
        folder = os.path.join(MEDIA, "folder.mp4")
        os.makedirs(folder, exist_ok=True)
        cases = [
            ("spaces", copy_to("a file with  spaces .mp4"), PLAYS),
            ("single quote and backquote", copy_to("it's `here`.webm", "vp8-opus.webm"), PLAYS),
            # Qt's dialog reads double quotes in the name field as the separators of several names (it has no
            # escape for them); a full path typed there is taken as it stands, quotes and all.
            ("double quotes", copy_to('say "cheese".webm', "vp8-opus.webm"), PLAYS),
            ("non-ASCII", copy_to("città ünïcødé 日本語.mp4"), PLAYS),
            ("leading dash", copy_to("-dash --option.mp4"), PLAYS),
            ("longer than 260 characters", long_path(), PLAYS),
            ("symbolic link", link, PLAYS),
            ("named pipe without a writer", fifo, ERROR),
            ("/dev/zero", "/dev/zero", ERROR),
            ("text named .mp4", clip("text.mp4"), ERROR),
            ("empty file", clip("empty.mp4"), ERROR),
        ]
        session = self.start()
        for case, path, expected in cases:
            with self.subTest(case=case):
                started = time.monotonic()
                session.last_error = None
                self.assertEqual(session.open(path), expected, f"{case}: {path!r}; box: {session.last_error}")
                print(f"\n{case}: {expected} after {time.monotonic() - started:.1f} s {session.last_error or ''}",
                      file=sys.stderr)
                session.answers(case)
        self.assertTrue(session.player.app.running())
        self.assertEqual(session.player.quit(), 0)

    def test_a_directory_typed_into_the_dialog_is_entered_not_opened(self):
        session = self.start()
        player, desktop = session.player, session.desktop
        folder = os.path.join(MEDIA, "a folder.mp4")
        os.makedirs(folder, exist_ok=True)
        player.choose("Apri Video")
        player.wait_trace("dialog open-file")
        dialog = desktop.wait_until(session.file_dialog, message="the file dialog did not take the focus")
        desktop.key("ctrl+a")
        desktop.type_text(folder)
        desktop.key("Return")
        # The dialog goes into the folder and stays; nothing reaches the media graph.
        time.sleep(0.5)  # time for a wrongly taken open to close the dialog
        self.assertEqual(desktop.active_window(), dialog)

        def cancelled():
            # The first Escape may only close the name field's completion list.
            if desktop.active_window() == dialog:
                desktop.key("Escape")
            return desktop.active_window() == player.main
        desktop.wait_until(cancelled, message="the main window did not come back")
        self.assertFalse([line for line in player.trace() if line.startswith("graph ")])
        session.answers("a directory")
        self.assertEqual(player.quit(), 0)

    def test_a_file_deleted_while_it_plays_plays_on(self):
        session = self.start()
        path = copy_to("deleted-while-playing.webm", "vp8-opus.webm")
        self.assertEqual(session.open(path), PLAYS)
        os.unlink(path)
        session.answers("deleting the playing file")
        session.player.choose("Stop")
        session.player.wait_trace("graph stopped")
        session.player.choose("Play")
        session.player.wait_trace("graph running", 2)
        session.answers("stop and play of the deleted file")
        self.assertEqual(session.open(clip("h264-aac.mp4")), PLAYS, "the next open works")
        self.assertEqual(session.player.quit(), 0)

    def test_a_file_that_grows_while_it_plays(self):
        session = self.start()
        with open(clip("theora-vorbis.mkv"), "rb") as file:
            whole = file.read()
        path = os.path.join(MEDIA, "growing.mkv")
        with open(path, "wb") as file:
            file.write(whole[:len(whole) // 3])
        self.assertEqual(session.open(path), PLAYS)

        def grow():
            with open(path, "ab") as file:
                for start in range(len(whole) // 3, len(whole), 4096):
                    file.write(whole[start:start + 4096])
                    file.flush()
                    time.sleep(0.01)  # a slow writer: the file grows while it plays
        writer = threading.Thread(target=grow)
        writer.start()
        session.answers("a growing file")
        writer.join()
        session.answers("a grown file")
        self.assertEqual(session.player.quit(), 0)

    def test_an_unreadable_file_gives_the_exception_box(self):
        path = copy_to("unreadable.mp4")
        os.chmod(path, 0)
        env = None
        if os.geteuid() == 0:
            # Root reads every file: run the player as an unprivileged user.
            env = {"BIVORA_PLAYER_WRAPPED": os.environ.get("BIVORA_PLAYER", "")}
            wrapper = self.unprivileged_wrapper()
            os.environ["BIVORA_PLAYER"], saved = wrapper, os.environ.get("BIVORA_PLAYER")
            self.addCleanup(lambda: os.environ.__setitem__("BIVORA_PLAYER", saved) if saved
                            else os.environ.pop("BIVORA_PLAYER", None))
        session = self.start(env)
        self.assertEqual(session.open(path), ERROR)
        failure = session.player.dialogs("exception")[-1]
        self.assertIn("($80070005)", failure.text, "access denied")
        session.answers("an unreadable file")
        self.assertEqual(session.open(clip("h264-aac.mp4")), PLAYS, "the next open works")
        self.assertEqual(session.player.quit(), 0)

    def unprivileged_wrapper(self):
        try:
            user = pwd.getpwnam(UNPRIVILEGED_USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                            UNPRIVILEGED_USER], check=True)
            user = pwd.getpwnam(UNPRIVILEGED_USER)
        folder = tempfile.mkdtemp(prefix="bivora-unprivileged-")
        os.chmod(folder, 0o755)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        os.chown(runtime, user.pw_uid, user.pw_gid)
        self.addCleanup(shutil.rmtree, folder, True)
        binary = os.environ.get("BIVORA_PLAYER") or os.path.join(
            os.environ.get("BIVORA_BUILD_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "build"),
            "BivoraMediaPlayer")
        wrapper = os.path.join(folder, "as-unprivileged-user")
        with open(wrapper, "w") as file:
            # The trace's folder is the test's own (private, inside the desktop's private folder): let the user
            # reach it through the desktop's folder and write the trace into it.
            file.write("#!/bin/sh\n"
                       'trace_folder="$(dirname "$BIVORA_TEST_TRACE")"\n'
                       'chmod 711 "$(dirname "$trace_folder")"\n'
                       'chmod 777 "$trace_folder"\n'
                       f"exec setpriv --reuid={user.pw_uid} --regid={user.pw_gid} --clear-groups "
                       f"env HOME={folder} XDG_RUNTIME_DIR={runtime} {binary} \"$@\"\n")
        os.chmod(wrapper, 0o755)
        return wrapper


if __name__ == "__main__":
    unittest.main()
