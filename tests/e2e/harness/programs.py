"""Programs started on a desktop: each in its own process group, its output captured to files."""

import os
import signal
import subprocess

from .timing import scaled

GRACE_SECONDS = 1.0


def terminate_group(process, grace=GRACE_SECONDS):
    """SIGTERM to the process group, SIGKILL after the grace period; reaps the leader."""
    if process is None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            process.wait(timeout=grace if sig == signal.SIGTERM else 5)
        except subprocess.TimeoutExpired:
            continue
        # The leader is gone; members of its group may linger (a shell's children): finish them.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        return


class App:
    """A program started on a Desktop, in its own process group, its output captured to files."""

    def __init__(self, argv, env, folder, name, cwd=None):
        self.argv = [str(a) for a in argv]
        self.name = name
        self.stdout_path = os.path.join(folder, f"{name}.stdout")
        self.stderr_path = os.path.join(folder, f"{name}.stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(self.argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, start_new_session=True)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10.0):
        """The exit code (negative: the signal that ended it); AssertionError if it is still running."""
        try:
            return self.process.wait(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} did not exit within {scaled(timeout):.1f} s\n{self.output()}") \
                from None

    def kill(self, grace=GRACE_SECONDS):
        terminate_group(self.process, grace)
        return self.process.returncode

    def stdout(self):
        with open(self.stdout_path, "rb") as file:
            return file.read().decode(errors="replace")

    def stderr(self):
        with open(self.stderr_path, "rb") as file:
            return file.read().decode(errors="replace")

    def output(self):
        return f"--- {self.name} stdout ---\n{self.stdout()}--- {self.name} stderr ---\n{self.stderr()}"
