#!/usr/bin/env python3
"""Judges the sanitizer reports that one test run wrote (ASan's log_path files).

usage: judge_reports.py EXIT_STATUS REPORT_DIR

Any AddressSanitizer or UndefinedBehaviorSanitizer report fails the run. A direct leak fails
it unless the block was allocated straight from one of the system libraries below (frame #1,
the allocator's caller, lies in it) or from a module unloaded before the check. LSan's own suppressions match a library anywhere in the
stack, which would also hide a leak of ours made in a callback from that library. Indirect
leaks hang off direct ones and are judged with them.
Prints every report of a failed run; exits 1 then, else with the test's own status.
"""
import pathlib
import re
import sys

# Libraries whose own allocations stay unfreed at exit, as seen in the suites' runs.
ALLOWED_LEAK_LIBRARIES = {
    # The in-process browser keeps its threads' task and message objects for the life of the
    # process; Qt never tears Chromium down.
    "libQt6WebEngineCore.so",
    # FcInit's configuration and caches, freed only by FcFini, which Qt does not call.
    "libfontconfig.so",
    # The PulseAudio client's per-thread and mainloop state, kept until exit by design.
    "libpulse.so",
}

FATAL = re.compile(r"ERROR: AddressSanitizer|ERROR: UndefinedBehaviorSanitizer|runtime error:")
LEAK = re.compile(r"^(Direct|Indirect) leak of ")
FRAME = re.compile(r"^\s*#(\d+) 0x[0-9a-f]+ ")
LIBRARY = re.compile(r"\((?:\S*/)?(lib[^/()+]*?\.so)[^()]*\)\s*(?:\(BuildId: [0-9a-f]+\))?\s*$")


def leaks(text):
    """Yields (kind, frames) for each leak block of an LSan report."""
    kind, frames = None, []
    for line in text.splitlines():
        head = LEAK.match(line)
        if head:
            if kind:
                yield kind, frames
            kind, frames = head.group(1), []
        elif kind and FRAME.match(line):
            frames.append(line.strip())
        elif kind and not line.strip() and frames:
            yield kind, frames
            kind, frames = None, []
    if kind:
        yield kind, frames


# A caller in a module that was unloaded before the leak check: the window system's GL driver,
# which Mesa opens and closes itself. Our code is linked into the test program and never unloads.
UNLOADED = re.compile(r"\(<unknown module>\)\s*$")


def allocated_in_allowed_library(frames):
    if len(frames) < 2:
        return False
    if UNLOADED.search(frames[1]):
        return True
    found = LIBRARY.search(frames[1])
    return bool(found) and found.group(1) in ALLOWED_LEAK_LIBRARIES


def judge(text):
    """Returns (failed, allowed_leak_count) for the text of one report file."""
    if FATAL.search(text):
        return True, 0
    allowed = 0
    for kind, frames in leaks(text):
        if kind != "Direct":
            continue
        if not allocated_in_allowed_library(frames):
            return True, allowed
        allowed += 1
    return False, allowed


def main(argv):
    status, folder = int(argv[1]), pathlib.Path(argv[2])
    reports = sorted(p for p in folder.iterdir() if p.is_file())
    failed, allowed = False, 0
    for report in reports:
        bad, count = judge(report.read_text(errors="replace"))
        failed |= bad
        allowed += count
    if failed:
        for report in reports:
            sys.stderr.write(report.read_text(errors="replace"))
        sys.stderr.write("sanitizer: the reports above fail this test\n")
        return 1
    if allowed:
        print(f"sanitizer: {allowed} leak(s) allocated inside system libraries, allowed")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
