#!/usr/bin/env python3
"""Checks that the folders of one source folder include each other without a cycle.

Usage: check_include_cycles.py ROOT FOLDER      for example: check_include_cycles.py . game

Every .h, .hpp, .cpp and .cc file under ROOT/FOLDER belongs to the folder directly under FOLDER
that holds it (files directly in FOLDER belong to none). A line '#include "FOLDER/sub/..."' in a
file of folder `other` is the edge other -> sub. Prints each edge with one file that makes it,
then every group of folders that reach each other, with one cycle through it and the includes
behind that cycle. Exits 1 when there is a cycle, 2 on bad usage, 0 otherwise.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def folder_edges(root, folder):
    """{from: {to: 'file:line'}} over the folders directly under root/folder."""
    include = re.compile(r'^\s*#\s*include\s+"%s/([^/"]+)/' % re.escape(folder))
    base = os.path.join(root, folder)
    edges = {}
    for directory, subdirs, files in os.walk(base):
        subdirs.sort()
        parts = os.path.relpath(directory, base).split(os.sep)
        if parts[0] == ".":
            continue
        owner = parts[0]
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = include.match(line)
                    if match and match.group(1) != owner:
                        where = "%s:%d" % (os.path.relpath(path, root), number)
                        edges.setdefault(owner, {}).setdefault(match.group(1), where)
    return edges


def strongly_connected(edges):
    """Tarjan's groups of nodes that all reach each other; only groups of two or more."""
    nodes = sorted(set(edges) | {to for targets in edges.values() for to in targets})
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for to in sorted(edges.get(node, {})):
            if to not in index:
                visit(to)
                low[node] = min(low[node], low[to])
            elif to in on_stack:
                low[node] = min(low[node], index[to])
        if low[node] == index[node]:
            group = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                group.append(top)
                if top == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in nodes:
        if node not in index:
            visit(node)
    return groups


def cycle_in(group, edges):
    """One cycle through the group's first folder, as a list that starts and ends there."""
    start = group[0]
    members = set(group)
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for to in sorted(edges.get(node, {})):
            if to not in members:
                continue
            if to == start:
                return paths[node] + [start]
            if to not in paths:
                paths[to] = paths[node] + [to]
                queue.append(to)
    return [start]


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root, folder = argv[1], argv[2]
    if not os.path.isdir(os.path.join(root, folder)):
        print("no folder %s under %s" % (folder, root), file=sys.stderr)
        return 2
    edges = folder_edges(root, folder)
    for source in sorted(edges):
        print("%s/%s -> %s" % (folder, source, ", ".join(sorted(edges[source]))))
    groups = strongly_connected(edges)
    for group in groups:
        cycle = cycle_in(group, edges)
        print("folders that include each other: " + ", ".join(group))
        print("cycle: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print("    %s -> %s at %s" % (a, b, edges[a][b]))
    if groups:
        return 1
    print("%s: cycle: none" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
