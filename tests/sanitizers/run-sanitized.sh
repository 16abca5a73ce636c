#!/usr/bin/env bash
# Runs one test of the sanitizer build through tests/run-test.sh, with the sanitizers' reports
# written to files and judged afterwards (judge_reports.py): the sanitizers' exit code is 0 so
# a leak check at exit cannot hide the test's own status.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=0:log_path=$reports/report"
"$here/../run-test.sh" "$@"
python3 "$here/judge_reports.py" $? "$reports"
