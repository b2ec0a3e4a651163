"""The bench's report: medians per input and player, the README's table, the goals, a JSON-lines summary."""

import json
import statistics

import cpu_steps
import inputs

REFERENCE = "vlc-clone"  # the best two-window peer: the goals are ratios against it
CPU_GOAL, RSS_GOAL, SHOWN_GOAL, LAG_SHARE_GOAL = 0.9, 1.0, 99.5, 99.0
LABELS = {"bivora": "ours (2 windows)", "vlc-clone": "vlc-clone (2 windows)"}
SOUND_LATE_GOAL, SOUND_EARLY_GOAL = 40.0, -60.0  # ms the sound may come after / before its frame
NOISE = 0.05  # CPU s/s of other processes on the players' cores above which a play's figures are suspect
WINDOWS = ("main", "mirror")
PROFILED_GOALS = ("cpu", "shown_main", "shown_mirror")  # the goals whose miss a profile of the play explains


def profiled(player):
    """The name a player's play under perf is kept under (one more play, where a goal on CPU or frames is missed)."""
    return f"{player}-profiled"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, digits=2, suffix=""):
    return "n/a" if value is None else f"{value:.{digits}f}{suffix}"


def summarise(results, input_name, player):
    """Medians over the runs of one player on one input (runs that failed are counted apart)."""
    mine = [r for r in results if r["input"] == input_name and r["player"] == player]
    good = [r for r in mine if not r.get("error") and r.get("cpu") is not None]
    row = {"input": input_name, "player": player, "runs": len(good), "failed": len(mine) - len(good)}
    for key in ("cpu", "xvfb_cpu", "others_cpu", "peak_mib", "reads_per_s"):
        row[key] = median([r.get(key) for r in good])
    row["reads_per_s_min"] = min((r["reads_per_s"] for r in good), default=None)
    row["expected"] = good[0]["expected"] if good else None
    for window in WINDOWS:
        counts = [r["shown"][window] for r in good if window in r.get("shown", {})]
        row[f"shown_{window}"] = median(counts) if counts else None
        row[f"shown_{window}_range"] = [min(counts), max(counts)] if counts else None
    lags = {}
    for r in good:
        for lag, count in r.get("mirror_lag", {}).items():
            lags[int(lag)] = lags.get(int(lag), 0) + count
    row["mirror_lag"] = {str(k): v for k, v in sorted(lags.items())}
    row["geometry_half_way"] = [r.get("geometry_half_way") for r in good]
    row["replaced"] = sum(r.get("replaced", 0) for r in good)
    row["misreads"] = sum(r.get("misreads", 0) for r in good)
    for key in ("sink_rendered", "sink_dropped"):
        row[key] = median([r.get(key) for r in good])
    for window in WINDOWS:
        plays = [r["sound"][window] for r in good if window in (r.get("sound") or {})]
        row[f"sound_{window}"] = {
            "first_ms": [p["first_ms"] for p in plays],
            "steady_ms": [p["steady_ms"] for p in plays],
            "worst_ms": [p["worst_ms"] for p in plays],
        } if plays else None
    return row


def shown_percent(row, window):
    if row.get(f"shown_{window}") is None or not row.get("expected"):
        return None
    return 100.0 * row[f"shown_{window}"] / row["expected"]


def ratio(ours, row, key):
    if not ours.get(key) or not row.get(key):
        return None
    return ours[key] / row[key]


def lag_share(row):
    """Share (%) of paired readings in which the mirror was at most one frame from the main window."""
    total = sum(row["mirror_lag"].values())
    if not total:
        return None
    return 100.0 * sum(c for lag, c in row["mirror_lag"].items() if abs(int(lag)) <= 1) / total


def table(rows, inputs_order, players):
    lines = ["| input | player | CPU s/s | X server s/s | peak RSS MiB | shown main % | shown mirror % | "
             "ours / this: CPU | ours / this: RSS |", "|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    for input_name in inputs_order:
        ours = rows.get((input_name, "bivora"), {})
        first = True
        for player in players:
            row = rows[(input_name, player)]
            label = inputs.INPUTS[input_name].label if first else ""
            first = False
            name = LABELS.get(player, player)
            shown = [fmt(shown_percent(row, w), 1) if row.get(f"shown_{w}") is not None else "-" for w in WINDOWS]
            ratios = ["-", "-"] if player == "bivora" else \
                [fmt(ratio(ours, row, k), 2, "x") for k in ("cpu", "peak_mib")]
            failed = f" ({row['failed']} failed)" if row["failed"] else ""
            lines.append(f"| {label} | {name}{failed} | {fmt(row['cpu'])} | {fmt(row['xvfb_cpu'])} | "
                         f"{fmt(row['peak_mib'], 0)} | {shown[0]} | {shown[1]} | {ratios[0]} | {ratios[1]} |")
    return "\n".join(lines)


def details(rows, inputs_order, players):
    lines = ["| input | player | runs | window geometry half-way (each run) | re-placed | screen reads/s (min) | "
             "shown main, mirror (range over runs) | mirror - main, frames: share of reads | "
             "others' CPU on the players' cores s/s | main sink's own counter |",
             "|---|---|---:|---|---:|---:|---|---|---:|---|"]
    for input_name in inputs_order:
        for player in players:
            row = rows[(input_name, player)]
            geometry = "; ".join(" + ".join("x".join(map(str, g[2:])) + f"@{g[0]},{g[1]}" if g else "gone"
                                            for g in run) if run else "n/a" for run in row["geometry_half_way"])
            shown = ", ".join(f"{r[0]}-{r[1]}/{row['expected']}" for r in
                              (row[f"shown_{w}_range"] for w in WINDOWS) if r)
            total = sum(row["mirror_lag"].values())
            lag = ", ".join(f"{-int(k):+d}: {100 * v / total:.1f}%" for k, v in row["mirror_lag"].items()) \
                if total else "-"
            sink = "-" if row["sink_rendered"] is None else \
                f"rendered {row['sink_rendered']:.0f}, dropped {row['sink_dropped']:.0f}"
            rate = f"{fmt(row['reads_per_s'], 0)} ({fmt(row['reads_per_s_min'], 0)})"
            lines.append(f"| {input_name} | {player} | {row['runs']} | {geometry} | {row['replaced']} | {rate} | "
                         f"{shown or '-'} | {lag} | {fmt(row['others_cpu'])} | {sink} |")
    return "\n".join(lines)


def sound_text(figures):
    """One window's sound against picture over the runs, in ms: the first beep's offset, the steady one, the worst."""
    if not figures:
        return "-"
    def each(key):
        return "/".join("n/a" if v is None else f"{v:+.0f}" for v in figures[key])
    return f"first {each('first_ms')}, steady {each('steady_ms')}, worst {each('worst_ms')}"


def sound_section(rows, inputs_order, players):
    lines = ["Each beep's sound less its frame's first showing, ms (after the picture positive), one figure per run;",
             "every player plays into the same null sink through its PulseAudio output.", "",
             "| input | player | main window | mirror window |", "|---|---|---|---|"]
    found = False
    for input_name in inputs_order:
        for player in players:
            row = rows.get((input_name, player))
            if not row or not any(row.get(f"sound_{w}") for w in WINDOWS):
                continue
            found = True
            lines.append(f"| {input_name} | {LABELS.get(player, player)} | " +
                         " | ".join(sound_text(row[f"sound_{w}"]) for w in WINDOWS) + " |")
    return "\n".join(lines) if found else None


def bounds(mine, theirs, ours, peer, verdicts, input_name):
    """What bounds the goals missed on an input: where ours spent its CPU in its profiled play, step by step
    against the peer's profiled play, and ours' busiest threads."""
    fps = inputs.INPUTS[input_name].fps
    found, other = mine["profile"], (theirs or {}).get("profile")
    total = sum(found["steps"].values())
    peer_total = sum(other["steps"].values()) if other else None
    heading = (f"  - what bounds it: one more play of ours under perf, {found['samples']} samples over "
               f"{found['seconds']:.0f} s of steady playback, {total:.3f} s/s in all")
    if other:
        heading += f"; of {REFERENCE}'s the same way, {peer_total:.3f} s/s"
    lines = [heading + " (s/s, and ms a frame):"]
    names = list(found["steps"]) + [s for s in (other or {}).get("steps", {}) if s not in found["steps"]]
    for step in names:
        rate = found["steps"].get(step, 0.0)
        line = f"    - {step}: ours {rate:.3f} ({1000 * rate / fps:.2f} ms)"
        if other:
            theirs_rate = other["steps"].get(step, 0.0)
            line += f", {REFERENCE} {theirs_rate:.3f} ({1000 * theirs_rate / fps:.2f} ms)"
        lines.append(line)
    busiest = ", ".join(f"{name} {rate:.2f}" for name, rate in list(found["threads"].items())[:4])
    lines.append(f"    - ours' busiest threads, s/s: {busiest}")
    if verdicts.get("cpu") is False:
        contract = sum(found["steps"].get(step, 0.0) for step in cpu_steps.CONTRACT)
        lines.append(f"    - CPU: the goal asks at most {CPU_GOAL * peer['cpu']:.3f} s/s ({CPU_GOAL} of {REFERENCE}'s "
                     f"{peer['cpu']:.3f}), ours took {ours['cpu']:.3f}, {ours['cpu'] - CPU_GOAL * peer['cpu']:.3f} "
                     f"over; the tap's conversion and copy, which {REFERENCE} does not make, took {contract:.3f}")
    if any(verdicts.get(f"shown_{w}") is False for w in WINDOWS):
        lines.append(f"    - frames: {1000 * total / fps:.1f} ms of CPU a frame against the {2000 / fps:.1f} ms two "
                     f"cores give it; a thread near 1.00 s/s is a bound of its own")
    return lines


def goals(rows, input_name, profiles=None):
    """Whether each goal holds on one input, as (text, machine-readable record); for a goal missed on CPU or
    frames, what bounds it when a profiled play of that input is at hand."""
    ours, peer = rows.get((input_name, "bivora")), rows.get((input_name, REFERENCE))
    record = {"kind": "goals", "input": input_name}
    if not ours or not ours["runs"]:
        return f"- {input_name}: ours did not play", record
    parts = []

    def verdict(name, holds, text):
        record[name] = holds
        parts.append(f"{text}: {'n/a' if holds is None else 'holds' if holds else 'MISSED'}")

    if peer and peer["runs"]:
        cpu, rss = ratio(ours, peer, "cpu"), ratio(ours, peer, "peak_mib")
        verdict("cpu", None if cpu is None else cpu <= CPU_GOAL, f"CPU ours/{REFERENCE} {fmt(cpu)} (<= {CPU_GOAL})")
        verdict("rss", None if rss is None else rss <= RSS_GOAL, f"RSS ours/{REFERENCE} {fmt(rss)} (<= {RSS_GOAL})")
    else:
        verdict("cpu", None, f"CPU ours/{REFERENCE} (not run)")
        verdict("rss", None, f"RSS ours/{REFERENCE} (not run)")
    for window in WINDOWS:
        percent = shown_percent(ours, window)
        holds = None if percent is None else percent >= SHOWN_GOAL
        verdict(f"shown_{window}", holds, f"shown {window} {fmt(percent, 1)} % (>= {SHOWN_GOAL} %)")
    for window in WINDOWS:
        figures = ours.get(f"sound_{window}")
        if figures:
            worst = [v for v in figures["worst_ms"] if v is not None]
            holds = bool(worst) and all(SOUND_EARLY_GOAL <= v <= SOUND_LATE_GOAL for v in worst)
            verdict(f"sound_{window}", holds, f"sound against {window}, every beep within {SOUND_LATE_GOAL:+.0f}/"
                    f"{SOUND_EARLY_GOAL:+.0f} ms (worst {', '.join(f'{v:+.0f}' for v in worst)})")
    share = lag_share(ours)
    verdict("mirror_lag", None if share is None else share >= LAG_SHARE_GOAL,
            f"mirror within 1 frame of main in {fmt(share, 1)} % of reads (>= {LAG_SHARE_GOAL} %)")
    noisy = [p for p in (ours, peer) if p and (p.get("others_cpu") or 0) > NOISE]
    if noisy:
        parts.append("WARNING: other processes used the players' cores (" + ", ".join(
            f"{p['player']} {p['others_cpu']:.2f} s/s" for p in noisy) + "): these figures are noisy")
    reader = ours.get("reads_per_s_min")
    fps = inputs.INPUTS[input_name].fps
    if reader is not None and reader < 2 * fps:
        parts.append(f"WARNING: the screen reader managed only {reader:.0f} reads/s, under twice the frame rate: "
                     "the shown counts may be low")
    text = f"- {input_name}: " + "; ".join(parts)
    missed = any(record.get(k) is False for k in PROFILED_GOALS)
    mine = (profiles or {}).get((input_name, "bivora"))
    if missed and mine and mine.get("profile"):
        theirs = profiles.get((input_name, REFERENCE))
        text = "\n".join([text, *bounds(mine, theirs, ours, peer, record, input_name)])
    return text, record


def user_figures(results):
    ours = [r for r in results if r["player"] == "bivora" and not r.get("error")]

    def ms(key):
        values = [r[key] for r in ours if r.get(key) is not None]
        if not values:
            return "n/a"
        return f"{1000 * median(values):.0f} ms (median of {len(values)}, {1000 * min(values):.0f} to " \
               f"{1000 * max(values):.0f})"
    lines = [
        f"- launch to both windows mapped: {ms('launch_s')}",
        f"- Return in the file dialog to \"Buffer inizializzato...\": {ms('ok_to_box_s')}",
        f"- Yes to the first frame in the main window: {ms('yes_to_first_main_s')}",
        f"- Yes to the first frame in the mirror window: {ms('yes_to_first_mirror_s')}",
    ]
    early = [r["input"] for r in ours if r.get("picture_before_yes")]
    if early:
        lines.append(f"- a frame was on screen before Yes (first-frame figures unreliable) on: {', '.join(early)}")
    peers = [r for r in results if r["player"] != "bivora" and not r["player"].endswith(profiled(""))
             and r.get("first_frame_s") is not None]
    for player in sorted({r["player"] for r in peers}):
        values = [r["first_frame_s"] for r in peers if r["player"] == player]
        lines.append(f"- for comparison, {player}: exec to the first frame on monitor 0: "
                     f"{1000 * median(values):.0f} ms")
    return "\n".join(lines)


def render(results, inputs_order, players, environment):
    """The whole report as text: markdown sections, then the JSON-lines summary."""
    rows = {(i, p): summarise(results, i, p) for i in inputs_order for p in players}
    profiles = {(r["input"], p): r for r in results for p in players
                if r["player"] == profiled(p) and not r.get("error")}
    goal_lines, goal_records = zip(*(goals(rows, i, profiles) for i in inputs_order)) \
        if "bivora" in players else ((), ())
    text = ["## Per second of video, medians", "", table(rows, inputs_order, players), "",
            "## How each play was seen", "", details(rows, inputs_order, players), ""]
    sounds = sound_section(rows, inputs_order, players)
    if sounds:
        text += ["## Sound against picture", "", sounds, ""]
    if goal_lines:
        text += ["## Goals", "", *goal_lines, "", "## What a user of our player waits for", "", user_figures(results),
                 ""]
    text += ["## Environment", "", *[f"- {k}: {v}" for k, v in environment.items()], "",
             "## Summary (JSON lines)", ""]
    for (input_name, player), row in rows.items():
        text.append(json.dumps(dict(kind="row", **row, shown_main_percent=shown_percent(row, "main"),
                                    shown_mirror_percent=shown_percent(row, "mirror"))))
    text += [json.dumps(record) for record in goal_records]
    text.append(json.dumps(dict(kind="environment", **environment)))
    return "\n".join(text)
