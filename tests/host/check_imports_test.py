#!/usr/bin/env python3
"""The package's import check on a folder with known faults: it must fail and
name each of them, and it must pass the same folder's imports that Windows 7
SP1 has.

    check_imports_test.py <check_imports.py> <probe folder>
"""
import subprocess
import sys

script, folder = sys.argv[1], sys.argv[2]
result = subprocess.run([sys.executable, script, folder], capture_output=True, text=True)
expected = [
    "kernel32.dll!GetSystemTimePreciseAsFileTime is not known to exist on Windows 7 SP1",
    "imports plovren_engine.dll, which is neither packaged nor a Windows 7 SP1 system DLL",
]
failures = []
if result.returncode != 1:
    failures.append(f"exit code {result.returncode}, expected 1")
for message in expected:
    if not any(message.lower() in line.lower() for line in result.stderr.splitlines()):
        failures.append(f"missing: {message}")
# Nothing else in the probe is a fault: two messages and the summary line.
problems = [line for line in result.stderr.splitlines() if not line.startswith("check_imports:")]
if len(problems) != len(expected):
    failures.append(f"{len(problems)} faults reported, expected {len(expected)}")
for failure in failures:
    print(failure)
if failures:
    print("check_imports.py said:\n" + result.stdout + result.stderr)
    sys.exit(1)
print("check_imports.py found both faults of the probe and nothing else")
