#!/usr/bin/env python3
"""Fails when a file of a lower layer includes a header of a higher one.

Usage: check_layers.py SOURCE_DIR

Every source and header below the folders of LAYER_OF must map to a layer; an #include "..."
of a header that maps to a layer the file's layer may not use is a violation, unless it is
listed in tools/layer_exceptions.txt. A listed exception that no longer occurs is reported
as well, so that the list only shrinks.
"""

import pathlib
import re
import sys

# What each layer may use directly; the use is transitive.
USES = {
    "base": [],
    "storage": ["base"],
    "term": ["storage"],
    "rules": ["term"],
    "algebra": ["rules"],
    "equations": ["algebra"],
    "analysis": ["equations"],
    "catalogue": ["analysis"],
    "render": ["catalogue"],
    "tutor": ["render"],
    "app": ["tutor"],
    "platform": ["base"],
    "cli": ["app", "platform"],
}

# Folders and files to layers; the longest matching path wins. Tests and tools belong to the
# layer whose library they link.
LAYER_OF = {
    "base": "base",
    "storage": "storage",
    "engine/term": "term",
    "engine/rules": "rules",
    "engine/rules/catalogue.h": "catalogue",
    "engine/rules/catalogue.cpp": "catalogue",
    "engine/rules/model.h": "catalogue",
    "engine/rules/model.cpp": "catalogue",
    "engine/algebra": "algebra",
    "engine/equations": "equations",
    "engine/analysis": "analysis",
    "render": "render",
    "tutor": "tutor",
    "app": "app",
    "platform": "platform",
    "cli": "cli",
    "tests/base": "base",
    "tests/engine/term": "term",
    "tests/engine/algebra": "catalogue",  # nested rules need the rule book
    "tests/engine/equations": "catalogue",
    "tests/engine/rules": "catalogue",
    "tests/engine/analysis": "catalogue",
    "tests/storage": "storage",
    "tests/render": "render",
    "tests/tutor": "tutor",
    "tests/app": "app",
    "tests/cli": "cli",
    "tests/platform": "platform",
    "tools/prepare_texts.cpp": "storage",
    "fuzz": "term",
    "fuzz/fuzz_support.h": "base",
    "fuzz/replay_main.cpp": "base",
    "fuzz/tags_fuzz.cpp": "storage",
    "fuzz/engine_fuzz.cpp": "catalogue",
    "fuzz/templates_fuzz.cpp": "tutor",
    "fuzz/exercises_fuzz.cpp": "tutor",
    "fuzz/stores_fuzz.cpp": "app",
    "fuzz/links_fuzz.cpp": "app",
    "fuzz/page_links_fuzz.cpp": "app",
    "fuzz/keys_fuzz.cpp": "app",
    "bench": "app",
}

SUFFIXES = {".cpp", ".h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    best = None
    for prefix, layer in LAYER_OF.items():
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, layer)
    return best[1] if best else None


def allowed(layer):
    seen, todo = set(), [layer]
    while todo:
        for lower in USES[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen | {layer}


def main():
    root = pathlib.Path(sys.argv[1])
    exceptions = set()
    listed = root / "tools" / "layer_exceptions.txt"
    for line in listed.read_text().splitlines():
        line = line.split("#", 1)[0].split()
        if line:
            exceptions.add((line[0], line[1]))

    problems, used = [], set()
    folders = sorted({p.split("/")[0] for p in LAYER_OF})
    for folder in folders:
        for file in sorted((root / folder).rglob("*")):
            if file.suffix not in SUFFIXES or "node_modules" in file.parts:
                continue
            path = file.relative_to(root).as_posix()
            layer = layer_of(path)
            if layer is None:
                continue  # tools and scripts outside the layers
            for number, text in enumerate(file.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                header = match.group(1)
                target = layer_of(header)
                if target is None:
                    problems.append(f"{path}:{number}: {header} belongs to no layer")
                elif target not in allowed(layer):
                    if (path, header) in exceptions:
                        used.add((path, header))
                    else:
                        problems.append(
                            f"{path}:{number}: {layer} includes {header} of {target}")
    for path, header in sorted(exceptions - used):
        problems.append(f"{listed.name}: {path} {header} no longer crosses a layer; remove it")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
