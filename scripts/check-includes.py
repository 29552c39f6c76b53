#!/usr/bin/env python3
"""Checks the project's include arrows: between top-level folders they point one way, and within the
Windows programs' folders no two compiled units (a .cpp with its .h) include each other, directly or
around a loop. A header of its own (inline helpers, a table) may include the header of the unit that
uses it. The unit check reads a header as the interface of the one .cpp of its name; in the core,
internal headers declare functions of several files (render/quad_fill.h), which that reading cannot
tell from a cycle, so it runs where every header is one file's interface.

Usage: scripts/check-includes.py [--graph]   (--graph prints the folder arrows)
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
UNIT_FOLDERS = ('saver', 'setup', 'winfw')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = ('.c', '.cc', '.cpp', '.h', '.hpp')


def tracked_sources():
    names = subprocess.run(['git', 'ls-files'], cwd=ROOT, check=True, capture_output=True,
                           text=True).stdout.split()
    return [n for n in names if n.endswith(SOURCES)]


def resolve(including, target, known):
    """The tracked file an include names: from the root as the build's include path has it, else
    beside the including file."""
    if target in known:
        return target
    beside = str(Path(including).parent / target)
    return beside if beside in known else None


def find_cycle(graph):
    """One cycle of `graph` (node -> set of nodes) as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 'open':
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    files = tracked_sources()
    known = set(files)
    folder_arrows = {}
    unit_arrows = {}
    evidence = {}
    compiled = {str(Path(n).with_suffix('')) for n in files if not n.endswith(('.h', '.hpp'))}
    for name in files:
        text = (ROOT / name).read_text(encoding='utf-8', errors='replace')
        for target in INCLUDE.findall(text):
            found = resolve(name, target, known)
            if found is None:
                continue
            src, dst = name.split('/')[0], found.split('/')[0]
            if src != dst and '/' in name and '/' in found:
                folder_arrows.setdefault(src, set()).add(dst)
                evidence.setdefault((src, dst), f'{name} includes {found}')
            unit, other = str(Path(name).with_suffix('')), str(Path(found).with_suffix(''))
            if (unit != other and Path(name).parent == Path(found).parent and name.split('/')[0] in UNIT_FOLDERS
                    and unit in compiled and other in compiled):
                unit_arrows.setdefault(unit, set()).add(other)
                evidence.setdefault((unit, other), f'{name} includes {found}')

    if '--graph' in sys.argv:
        for src in sorted(folder_arrows):
            print(f'{src} -> {" ".join(sorted(folder_arrows[src]))}')

    failed = False
    for graph, what in ((folder_arrows, 'folders'), (unit_arrows, 'files of one folder')):
        cycle = find_cycle(graph)
        if cycle:
            failed = True
            print(f'check-includes: an include cycle between {what}:', file=sys.stderr)
            for a, b in zip(cycle, cycle[1:]):
                print(f'  {evidence[(a, b)]}', file=sys.stderr)
    if failed:
        return 1
    print(f'check-includes: {len(files)} files, the folders\' arrows point one way, no file cycle')
    return 0


if __name__ == '__main__':
    sys.exit(main())
