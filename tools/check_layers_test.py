#!/usr/bin/env python3
"""The layer check on small trees: a crossing fails, a listed one passes, a stale listing fails."""

import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("check_layers.py")


def run(files, exceptions=""):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        pathlib.Path(root, "tools").mkdir(exist_ok=True)
        pathlib.Path(root, "tools", "layer_exceptions.txt").write_text(exceptions)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


CASES = [
    # (files, exceptions, expected exit code, expected part of the output)
    ({"storage/a.cpp": '#include "base/utf8.h"\n#include <render/x.h>\n'}, "", 0, ""),
    ({"storage/a.cpp": '#include "render/html.h"\n'}, "", 1,
     "storage/a.cpp:1: storage includes render/html.h of render"),
    # Transitive uses are allowed, upward ones are not, even one step.
    ({"render/a.cpp": '#include "engine/term/term.h"\n#include "base/utf8.h"\n'}, "", 0, ""),
    ({"engine/term/a.h": '  # include "engine/algebra/merge.h"\n'}, "", 1, "term includes"),
    # Files of one folder may belong to different layers.
    ({"engine/rules/driver.cpp": '#include "engine/rules/model.h"\n'}, "", 1,
     "rules includes engine/rules/model.h of catalogue"),
    ({"engine/rules/model.cpp": '#include "engine/rules/rule.h"\n'}, "", 0, ""),
    # The function analysis sits between the solvers and the catalogue.
    ({"engine/equations/a.cpp": '#include "engine/analysis/fkt_analysis.h"\n'}, "", 1,
     "equations includes engine/analysis/fkt_analysis.h of analysis"),
    ({"engine/rules/model.cpp": '#include "engine/analysis/fkt_analysis.h"\n'}, "", 0, ""),
    ({"engine/analysis/a.cpp": '#include "engine/equations/derivation.h"\n'}, "", 0, ""),
    # The tutor sits between the page builders and the screens.
    ({"render/a.cpp": '#include "tutor/topics.h"\n'}, "", 1,
     "render includes tutor/topics.h of tutor"),
    ({"tutor/a.cpp": '#include "render/page.h"\n#include "engine/rules/catalogue.h"\n'}, "", 0, ""),
    ({"tutor/a.cpp": '#include "app/world.h"\n'}, "", 1, "tutor includes app/world.h of app"),
    ({"app/a.cpp": '#include "tutor/topics.h"\n'}, "", 0, ""),
    ({"tests/tutor/a.cpp": '#include "app/key.h"\n'}, "", 1, "tutor includes"),
    # The HTTP layer stands beside the engine.
    ({"platform/a.cpp": '#include "engine/term/term.h"\n'}, "", 1, "platform includes"),
    ({"cli/a.cpp": '#include "platform/http.h"\n#include "app/key.h"\n'}, "", 0, ""),
    ({"tests/storage/a.cpp": '#include "engine/rules/world.h"\n'}, "", 1, "storage includes"),
    ({"base/a.cpp": '#include "nowhere/x.h"\n'}, "", 1, "nowhere/x.h belongs to no layer"),
    ({"storage/a.cpp": '#include "render/html.h"\n'}, "# why\nstorage/a.cpp render/html.h\n", 0, ""),
    ({"storage/a.cpp": "\n"}, "storage/a.cpp render/html.h  # gone\n", 1, "no longer crosses"),
]


def main():
    failed = 0
    for files, exceptions, code, part in CASES:
        got, output = run(files, exceptions)
        if got != code or part not in output:
            failed += 1
            print(f"FAIL {files} {exceptions!r}: exit {got}, output {output!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
