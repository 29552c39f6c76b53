#!/usr/bin/env python3
"""Fails when a header of the portable core (render/, insects/, scene/) includes a platform's header,
directly or through another of the project's headers, as the given compiler sees them (the Windows
build's compiler sees <windows.h> where a header reaches for it). From the project's own files only
the C++ standard library's headers and the compiler's vector intrinsics may be included.

Usage: check_core_headers.py SOURCE_DIR STAMP COMPILER [COMPILER FLAGS...]"""
import os
import re
import subprocess
import sys

CORE = ("render", "insects", "scene")
ALLOWED = re.compile(r"(^|/)([a-z_]+|[a-z]*intrin\.h)$")  # <cstdint>, <vector>, <emmintrin.h>, ...


def main():
    src, stamp, compiler = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    headers = sorted(
        os.path.join(root, name)
        for folder in CORE
        for root, _, names in os.walk(os.path.join(src, folder))
        if "tests" not in os.path.relpath(root, src).split(os.sep)
        for name in names
        if name.endswith(".h"))
    failures = []
    for header in headers:
        run = subprocess.run(compiler + ["-std=c++20", "-I" + src, "-H", "-fsyntax-only", "-x", "c++", header],
                             capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{os.path.relpath(header, src)} does not compile alone:\n{run.stderr}")
            continue
        # -H prints each included file once it is opened, indented by its depth in dots.
        chain = [header]
        for line in run.stderr.splitlines():
            m = re.match(r"^(\.+) (.*)$", line)
            if not m:
                continue
            depth, path = len(m.group(1)), os.path.realpath(m.group(2))
            del chain[depth:]
            parent = chain[-1]
            chain.append(path)
            if parent.startswith(src + os.sep) and not path.startswith(src + os.sep) and not ALLOWED.search(path):
                shown = " -> ".join(os.path.relpath(p, src) if p.startswith(src) else p for p in chain)
                failures.append(f"{os.path.relpath(header, src)} reaches a platform header: {shown}")
    if failures:
        for f in failures:
            print("check_core_headers: " + f, file=sys.stderr)
        sys.exit(1)
    with open(stamp, "w") as out:
        out.write("\n".join(os.path.relpath(h, src) for h in headers) + "\n")


if __name__ == "__main__":
    main()
