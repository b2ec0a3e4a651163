"""Polling with a deadline, and the time-out scale that slow machines set."""

import os
import time

POLL_INTERVAL = 0.01
# Slow or loaded machines (a 2-core CI box running several suites) may stretch every time-out.
TIMEOUT_SCALE = float(os.environ.get("BIVORA_E2E_TIMEOUT_SCALE", "1") or 1)


def scaled(timeout):
    return timeout * TIMEOUT_SCALE


def wait_until(predicate, timeout=10.0, message="condition not reached", details=None):
    """Polls predicate every 10 ms until it returns a true value, which is returned.

    On time-out raises AssertionError with message, the last value seen (or the last exception raised) and,
    when details is given, the text it returns (a Desktop's dump, say)."""
    deadline = time.monotonic() + scaled(timeout)
    last = None
    while True:
        try:
            last = predicate()
        except AssertionError:
            raise
        except Exception as error:  # a window that vanished mid-query: keep polling
            last = error
        else:
            if last:
                return last
        if time.monotonic() >= deadline:
            text = f"{message} (after {scaled(timeout):.1f} s; last value: {last!r})"
            if details is not None:
                try:
                    text += "\n" + details()
                except Exception as error:
                    text += f"\n(no details: {error})"
            raise AssertionError(text)
        time.sleep(POLL_INTERVAL)
