"""The log files that the desktop's servers write into its private folder."""

import os


def read_log(folder, name):
    """The text of folder/name, or "" when it cannot be read."""
    try:
        with open(os.path.join(folder, name), "rb") as file:
            return file.read().decode(errors="replace")
    except (OSError, TypeError):
        return ""
