#!/usr/bin/env python3
"""Checks that the Windows package loads on Windows 7 SP1.

Lists every import of every PE file in the package folder (the executable,
the DLLs, data/app.so) and fails on
  - a DLL that is neither in the package nor a system DLL of Windows 7 SP1,
  - a function of a system DLL that Windows 7 SP1 does not export,
  - a function of a packaged DLL that the packaged DLL does not export.
Functions of newer systems may only be looked up at run time
(GetProcAddress), which leaves no import behind.

What Windows 7 SP1 exports is the list in win7_sp1_imports.txt beside this
script: each function there was checked against that system. An import that
is not in the list fails the check until someone has checked it and added it.

    tools/check_imports.py <package folder> [--objdump <objdump>]
"""

import argparse
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ALLOWED_LIST = HERE / "win7_sp1_imports.txt"


def is_pe(path):
    try:
        with open(path, "rb") as f:
            head = f.read(64)
            if len(head) < 64 or head[:2] != b"MZ":
                return False
            f.seek(int.from_bytes(head[60:64], "little"))
            return f.read(4) == b"PE\0\0"
    except OSError:
        return False


def read_allowed(path):
    """{dll (lower case): set of function names} from the list file."""
    allowed = {}
    current = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        section = re.fullmatch(r"\[([^\]]+)\]", line)
        if section:
            current = allowed.setdefault(section.group(1).lower(), set())
        elif current is None:
            raise SystemExit(f"{path}:{number}: a function before the first [dll] line")
        else:
            current.add(line)
    return allowed


def private_dump(objdump, path):
    result = subprocess.run([objdump, "-p", str(path)], capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{objdump} -p {path} failed: {result.stderr.strip()}")
    return result.stdout


def parse_imports(dump):
    """{dll name as written: [function names, or '#<ordinal>']}"""
    imports = {}
    current = None
    in_names = False
    for line in dump.splitlines():
        dll = re.match(r"\s*DLL Name:\s*(\S+)", line)
        if dll:
            current = imports.setdefault(dll.group(1), [])
            in_names = False
            continue
        if current is None:
            continue
        if re.match(r"\s*vma:\s+Hint/Ord\s+Member-Name", line):
            in_names = True
            continue
        if not in_names:
            continue
        if not line.strip():
            in_names = False
            current = None
            continue
        entry = re.match(r"\s*[0-9a-fA-F]+\s+(\d+)\s+(\S+)", line)
        if entry:
            current.append(entry.group(2))
            continue
        by_ordinal = re.match(r"\s*[0-9a-fA-F]+\s+Ordinal\s+(\d+)", line) or re.match(
            r"\s*[0-9a-fA-F]+\s+<none>\s+([0-9a-fA-F]+)", line)
        if by_ordinal:
            current.append("#" + by_ordinal.group(1))
    return imports


def parse_exports(dump):
    """The names in the export table."""
    names = set()
    in_table = False
    for line in dump.splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            in_table = True
            continue
        if in_table:
            entry = re.match(r"\s*\[\s*\d+\]\s+(?:\+base\[\s*\d+\]\s+[0-9a-fA-F]+\s+)?(\S+)", line)
            if entry:
                names.add(entry.group(1))
            elif line.strip():
                in_table = False
    return names


def check(folder, objdump):
    allowed = read_allowed(ALLOWED_LIST)
    files = sorted(p for p in folder.rglob("*") if p.is_file() and is_pe(p))
    if not files:
        return [f"no PE file in {folder}"], 0
    dumps = {p: private_dump(objdump, p) for p in files}
    # A packaged DLL is found by name beside the executable.
    shipped = {p.name.lower(): parse_exports(dumps[p]) for p in files if p.parent == folder and p.suffix.lower() == ".dll"}
    problems = []
    count = 0
    for path in files:
        where = path.relative_to(folder)
        for dll, functions in parse_imports(dumps[path]).items():
            key = dll.lower()
            count += len(functions)
            if key in shipped:
                missing = [f for f in functions if not f.startswith("#") and f not in shipped[key]]
                problems += [f"{where}: {dll}!{f} is not exported by the packaged {dll}" for f in missing]
            elif key in allowed:
                missing = [f for f in functions if f not in allowed[key]]
                problems += [f"{where}: {dll}!{f} is not known to exist on Windows 7 SP1" for f in missing]
            else:
                problems.append(f"{where}: imports {dll}, which is neither packaged nor a Windows 7 SP1 system DLL")
    return problems, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", type=pathlib.Path)
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    args = parser.parse_args()
    folder = args.folder.resolve()
    problems, count = check(folder, args.objdump)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_imports: {len(problems)} import(s) would not load on Windows 7 SP1", file=sys.stderr)
        return 1
    print(f"check_imports: {count} imports of {folder.name} load on Windows 7 SP1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
