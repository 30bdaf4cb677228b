#!/usr/bin/env python3
"""Checks the includes between the station's sources (src/station by default).

It reads every `#include "station/..."` line of the folder's .h and .cpp files and fails when
  - a header includes itself through other headers (an include circle);
  - an included station header does not exist;
  - a source includes a station header of which it uses nothing (no class, function, constant or
    macro that the header defines is named in the source), a header of its own pair excepted;
  - a workflow includes the panel header of another workflow (station/<folder>/painel_*.h or
    paineis_*.h): a panel is reached through its workflow's named operations; only its own folder
    and the screen (station/tela/), which places it, include it;
  - the catch-all header `station/controles.h` is there again, or is included.

Usage: include-check.py [SRC_DIR]      SRC_DIR holds station/ (default: src beside tools/)
Exit status 0 when the tree is clean, 1 with one line per fault otherwise.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"(station/[^"]+)"', re.M)
CATCH_ALL = "station/controles.h"
SCREEN = "station/tela"
PANEL = re.compile(r"^(station/[^/]+)/painei?[ls]_[^/]*\.h$")

# Names a header defines: classes, structs and enums with a body or a base, functions (free and
# members: a source reaches a workflow's operations through the screen without naming its class),
# constants, macros.
DEFINED_TYPE = re.compile(r'^\s*(?:class|struct|enum(?:\s+class)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?[:{]', re.M)
FUNCTION = re.compile(r'\b(\w+)\s*\((?!\s*\*)')
CONSTANT = re.compile(r'^\s*(?:inline\s+)?(?:constexpr|extern\s+const|const)\s+[\w:<>]+\s+(\w+)\s*[=;\[{]', re.M)
MACRO = re.compile(r'^\s*#\s*define\s+(\w+)', re.M)
USING = re.compile(r'^\s*using\s+(\w+)\s*=', re.M)
# Data members and variables: "Type* name = ...;", "Type name;" (forward declarations excluded).
MEMBER = re.compile(r'^\s*(?!(?:class|struct|enum|return|using|typedef|friend|namespace|delete)\b)'
                    r'[\w:<>,]+(?:\s*[*&]\s*|\s+)(\w+)\s*(?:=[^;]*|\{[^;]*\})?;', re.M)
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "operator", "namespace", "class", "struct",
             "explicit", "override", "const", "noexcept", "static_cast", "decltype", "Q_OBJECT",
             "Q_PROPERTY", "Q_ENUM", "Q_DECLARE_METATYPE", "signals", "slots", "emit", "nullptr",
             "QString", "QStringLiteral", "QVariant", "QList", "QStringList", "QDate", "QDateTime", "std"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def defined_names(text):
    text = strip_comments(text)
    names = set()
    for rx in (DEFINED_TYPE, CONSTANT, MACRO, USING, MEMBER):
        names.update(rx.findall(text))
    names.update(FUNCTION.findall(text))
    return names - NOT_NAMES


def find_cycles(graph):
    """Every include circle, each once, as a list of files that starts and ends with one file."""
    cycles, seen = [], set()
    state = {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    cycles.append(cycle)
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return cycles


def check(src):
    faults = []
    station = os.path.join(src, "station")
    if not os.path.isdir(station):
        return ["no station folder under " + src]
    files = {}
    for folder, _, names in os.walk(station):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                files[os.path.relpath(path, src).replace(os.sep, "/")] = read(path)

    if CATCH_ALL in files:
        faults.append(f"{CATCH_ALL} exists: each source includes the headers it uses")

    graph = {}
    names_of = {}
    for rel, text in sorted(files.items()):
        includes = INCLUDE.findall(strip_comments(text))
        graph[rel] = set(includes)
        body = strip_comments(re.sub(r"^\s*#\s*include[^\n]*", "", text, flags=re.M))
        words = set(re.findall(r"\w+", body))
        pair = rel.rsplit(".", 1)[0] + ".h"
        for inc in includes:
            if inc == CATCH_ALL:
                faults.append(f"{rel}: includes {CATCH_ALL}")
                continue
            if inc not in files:
                faults.append(f"{rel}: includes {inc}, which does not exist")
                continue
            panel = PANEL.match(inc)
            folder = rel.rsplit("/", 1)[0]
            if panel and folder not in (panel.group(1), SCREEN):
                faults.append(f"{rel}: includes {inc}, a panel of another workflow")
            if inc == pair:
                continue
            if inc not in names_of:
                names_of[inc] = defined_names(files[inc])
            if names_of[inc] and not (names_of[inc] & words):
                faults.append(f"{rel}: includes {inc} but uses nothing it defines")

    for cycle in find_cycles(graph):
        faults.append("include circle: " + " -> ".join(cycle))
    return faults


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    faults = check(os.path.normpath(src))
    for fault in faults:
        print(fault)
    if faults:
        print(f"include-check: {len(faults)} fault(s)")
        return 1
    print("include-check: station includes are clean")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
