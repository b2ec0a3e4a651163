"""A unittest base class whose desktops keep a screenshot and the programs' output when a test fails."""

import unittest

from .desktop import Desktop


class E2ETestCase(unittest.TestCase):
    """Call self.start_desktop(...) in a test or in setUp; the desktop is shut down after the test, and on a
    failure its artifacts are saved first (see Desktop.save_artifacts) and their folder printed."""

    def start_desktop(self, *args, **kwargs):
        desktop = Desktop(*args, **kwargs)
        try:
            desktop.start()
        except BaseException:
            desktop.shutdown()
            raise
        self.addCleanup(self._finish_desktop, desktop)
        return desktop

    def _test_failed(self):
        outcome = getattr(self, "_outcome", None)
        if outcome is None:
            return False
        if not getattr(outcome, "success", True):
            return True
        result = getattr(outcome, "result", None)
        if result is not None:
            for test, _ in list(getattr(result, "failures", [])) + list(getattr(result, "errors", [])):
                if test is self or getattr(test, "test_case", None) is self:
                    return True
        return False

    def _finish_desktop(self, desktop):
        try:
            if self._test_failed():
                desktop.save_artifacts(self.id())
        finally:
            desktop.shutdown()
