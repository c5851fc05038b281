#!/usr/bin/env python3
"""The report of scripts/build-times: the slowest translation units (from ninja's log) and the
headers that cost the most parsing (from the headers each unit opened, as ninja recorded them).

usage: build_times_report.py BUILD-DIR BUILD-LOG JOBS
"""
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

TOP = 20
MEASURED_HEADERS = 60  # the most often parsed headers whose own parse time is measured


def slowest_units(build_dir):
    """(seconds, object) of each compiled object and precompiled header, from .ninja_log."""
    spans = {}
    with open(os.path.join(build_dir, ".ninja_log")) as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _, output, _ = line.rstrip("\n").split("\t")
            spans[output] = (int(end) - int(start)) / 1000.0
    units = [(s, o) for o, s in spans.items() if o.endswith((".o", ".gch"))]
    units.sort(reverse=True)
    return units, spans


def unity_files(build_dir, output):
    """For a unity batch (CMake's Unity/unity_<n>_cxx.cxx), the names of the files it joins."""
    if "/Unity/unity_" not in output:
        return ""
    try:
        with open(os.path.join(build_dir, output[:-len(".o")])) as batch:
            names = [os.path.basename(m) for m in re.findall(r'^#include "([^"]+)"', batch.read(), re.M)]
    except OSError:
        return ""
    return f"  ({len(names)} files: {', '.join(names)})"


def header_trace(build_dir):
    """Per object: the headers its compile opened, from ninja's record of the compiler's depfiles
    (the build runs with the flags scripts/test uses, nothing added for the measure)."""
    opened = collections.defaultdict(set)
    done = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True, text=True)
    current = None
    for line in done.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(":", 1)[0] if ": #deps" in line else None
        elif current is not None and current.endswith(".o"):
            path = line.strip()
            if not path.endswith((".cpp", ".cxx")):
                opened[current].add(os.path.normpath(os.path.join(build_dir, path)))
    return opened


def parse_seconds(header, entry):
    """Seconds gcc takes to parse `header` alone, with the flags of a unit that includes it."""
    args = shlex.split(entry["command"])
    keep = []
    skip = False
    for i, arg in enumerate(args[1:], 1):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ", "-include", "-H"):
            skip = arg not in ("-c", "-H")
            continue
        if arg.startswith(("-MD", "-MMD", "-Winvalid-pch")) or arg == entry["file"] or arg.endswith(".cpp"):
            continue
        keep.append(arg)
    compiler = [a for a in args if not a.endswith("ccache")][0]
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as unit:
        unit.write(f'#include "{header}"\n')
    try:
        start = time.monotonic()
        done = subprocess.run([compiler, *keep, "-fsyntax-only", unit.name], cwd=entry["directory"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
    finally:
        os.unlink(unit.name)
    return seconds if done.returncode == 0 else None


def main():
    build_dir, build_log, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    source_root = os.path.dirname(os.path.abspath(build_dir))
    units, _ = slowest_units(build_dir)
    print(f"\n{TOP} slowest translation units (of {len(units)}; seconds under this build's load):")
    for seconds, output in units[:TOP]:
        print(f"  {seconds:7.1f}  {output}{unity_files(build_dir, output)}")
    total = sum(s for s, _ in units)
    print(f"  compile time of all units together: {total:.0f} s")

    opened = header_trace(os.path.abspath(build_dir))
    if not opened:
        print("\nno dependency record in the build folder: no header figures")
        return
    counts = collections.Counter()
    for headers in opened.values():
        counts.update(headers)
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    by_object = {}
    for entry in commands:
        m = re.search(r"-o (\S+)", entry["command"])
        if m:
            by_object[m.group(1)] = entry
    example = {}
    for obj, headers in opened.items():
        if obj in by_object:
            for h in headers:
                example.setdefault(h, by_object[obj])

    candidates = [h for h, _ in counts.most_common(MEASURED_HEADERS) if h in example]
    own = [h for h, _ in counts.most_common()
           if h.startswith(source_root + os.sep) and not h.startswith(os.path.abspath(build_dir)) and h in example][:30]
    todo = list(dict.fromkeys(candidates + own))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        seconds = dict(zip(todo, pool.map(lambda h: parse_seconds(h, example[h]), todo)))
    rows = [(counts[h] * s, counts[h], s, h) for h, s in seconds.items() if s is not None]
    rows.sort(reverse=True)

    def show(title, selected):
        print(f"\n{title}")
        print("  parses x  own s  = total s  header")
        for cost, count, s, h in selected[:TOP]:
            shown = os.path.relpath(h, source_root) if h.startswith(source_root + os.sep) else h
            print(f"  {count:8d} {s:6.2f} {cost:9.0f}  {shown}")

    show(f"heaviest headers (parsed in how many units x the seconds gcc takes to parse each alone, "
         f"of the {MEASURED_HEADERS} parsed most often and the project's own):", rows)
    show("heaviest headers of the project's own:",
         [r for r in rows if r[3].startswith(source_root + os.sep)])


if __name__ == "__main__":
    main()
