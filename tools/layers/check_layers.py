#!/usr/bin/env python3
"""Checks that the includes of src/ run one way, as the README's "Where things are" says.

Each folder of src/ may include only itself and the folders below it; inside src/core each part
may include only itself and the parts before it. A unit (a .h with its .cpp, anywhere in src/)
that reaches itself again through the units it includes is a cycle and fails too: two units that
include each other, or a longer circle. With --graph the folders' include graph is printed as
well.

Usage: check_layers.py SRC_DIR [--graph]
"""
import os
import re
import sys
from collections import defaultdict

# What each folder of src/ may include besides itself (the folders below it, transitively).
BELOW = {
    "base": set(),
    "components": {"base"},
    "platform": {"components", "base"},
    "core": {"platform", "components", "base"},
    "ui": {"components", "base"},
    "wincomponents": {"ui", "components", "base"},
    "settings": {"core", "wincomponents", "ui", "platform", "components", "base"},
    "cli": {"core", "settings", "wincomponents", "ui", "platform", "components", "base"},
    "app": {"settings", "wincomponents", "ui", "core", "platform", "components", "base"},
}
# The parts of src/core, lowest first.
CORE_PARTS = ["json", "names", "media", "list", "records", "run", "undo"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def place(path):
    """The folder of src/ and, inside core, the part a path (relative to src/) lies in."""
    parts = path.split("/")
    folder = parts[0]
    part = parts[1] if folder == "core" and len(parts) > 2 else None
    return folder, part


def cycles(units):
    """The circles of the unit graph: each strongly connected set of two or more units, sorted
    (Tarjan's algorithm, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(units):
        if root in index:
            continue
        work = [(root, iter(sorted(units.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            unit, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(units.get(target, ())))))
                    advanced = True
                    break
                if target in on_stack:
                    low[unit] = min(low[unit], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[unit])
            if low[unit] == index[unit]:
                circle = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    circle.append(member)
                    if member == unit:
                        break
                if len(circle) > 1:
                    found.append(sorted(circle))
    return sorted(found)


def main():
    src = sys.argv[1]
    graph = "--graph" in sys.argv[2:]
    problems = []
    edges = defaultdict(set)
    units = defaultdict(set)  # unit (path without extension) -> units it includes
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            folder, part = place(rel)
            unit = rel.rsplit(".", 1)[0]
            with open(full, encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a header beside the file, or a system one
                tfolder, tpart = place(target)
                edges[(folder, part)].add((tfolder, tpart))
                tunit = target.rsplit(".", 1)[0]
                if tunit != unit:
                    units[unit].add(tunit)
                if tfolder != folder and tfolder not in BELOW.get(folder, set()):
                    problems.append(f"{rel}: includes {target}, which is not below {folder}/")
                elif folder == "core" and tfolder == "core" and part and tpart and part != tpart:
                    if CORE_PARTS.index(tpart) > CORE_PARTS.index(part):
                        problems.append(f"{rel}: includes {target}, a part after core/{part}")
    for circle in cycles(units):
        if len(circle) == 2:
            problems.append(f"{circle[0]} and {circle[1]} include each other")
        else:
            problems.append(f"{', '.join(circle)} include one another in a circle")
    if graph:
        for (folder, part), targets in sorted(edges.items(), key=lambda e: str(e[0])):
            here = folder + ("/" + part if part else "")
            there = sorted({t[0] + ("/" + t[1] if t[1] else "") for t in targets} - {here})
            print(f"{here} -> {', '.join(there) if there else '(nothing)'}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers")
        return 1
    print("includes run one way: no include runs back up, no unit cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
