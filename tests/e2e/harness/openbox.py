"""The window manager: openbox with a private configuration, started and waited for until it manages windows.

Measured under Debian 12 (Xvfb 21.1, openbox 3.6.1): openbox sets _NET_SUPPORTING_WM_CHECK 50 to 90 ms after
it starts, but a map request arriving soon after is lost; it manages windows reliably from about 110 ms (the
start waits for a probe window to be framed).
"""

import os
import subprocess
import time

from .logs import read_log
from .timing import POLL_INTERVAL, scaled, wait_until

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast>
    <underMouse>no</underMouse><focusDelay>0</focusDelay><raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor>
    <primaryMonitor>1</primaryMonitor></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify></theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold><doubleClickTime>500</doubleClickTime>
    <screenEdgeWarpTime>0</screenEdgeWarpTime>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
  <applications/>
</openbox_config>
"""


def start_openbox(folder, env):
    """Starts openbox on env's display, logging to folder/openbox.log, and returns its process at once;
    wait_managing then waits until it is usable."""
    config_home = os.path.join(folder, "config")
    os.makedirs(os.path.join(config_home, "openbox"))
    rc_path = os.path.join(config_home, "openbox", "rc.xml")
    with open(rc_path, "w") as file:
        file.write(OPENBOX_RC)
    # Private config and cache: no user settings, and no log file shared with parallel openboxes.
    env = dict(env, XDG_CONFIG_HOME=config_home, XDG_CACHE_HOME=os.path.join(folder, "cache"))
    log = open(os.path.join(folder, "openbox.log"), "wb")
    try:
        process = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc_path], env=env,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    finally:
        log.close()
    return process


def wait_managing(process, folder, x):
    """Waits until openbox owns the screen and frames a window of ours."""

    def owned():
        if process.poll() is not None:
            raise AssertionError(f"openbox exited with {process.returncode}\n{read_log(folder, 'openbox.log')}")
        check = x.window_property(x.root, "_NET_SUPPORTING_WM_CHECK")
        # EWMH: the check window points at itself once the manager is fully set up.
        return check and x.window_property(check, "_NET_SUPPORTING_WM_CHECK") == check

    wait_until(owned, 10, "openbox did not take the screen")
    _probe(folder, x)


def _probe(folder, x):
    """Waits until openbox manages a window of ours.

    openbox announces itself (_NET_SUPPORTING_WM_CHECK) before its start-up is over, and a map request
    that arrives in between is lost: the program's window then never appears (seen in about one start in
    ten with several desktops starting at once). So map a probe window, again if need be, until it is
    framed; only then is a program's first window safe."""
    probe = x.create_window(0, 0, 16, 16)
    try:
        deadline = time.monotonic() + scaled(10)
        while True:
            x.map_window(probe)
            retry = time.monotonic() + 0.05
            while time.monotonic() < retry:
                if x.property(probe, "WM_STATE") is not None:
                    return
                time.sleep(POLL_INTERVAL)  # polling the probe's WM_STATE
            if time.monotonic() > deadline:
                raise AssertionError(f"openbox does not manage windows\n{read_log(folder, 'openbox.log')}")
            x.unmap_window(probe)
    finally:
        x.destroy_window(probe)
        x.sync()
