"""Quillo beside SymPy and mathsteps on the worksheets of bench/, in one run on the same items.

Quillo runs as `quillo batch --reps N` (its "us", the least of N runs); SymPy runs cold, its
cache cleared before each of N runs, the text parsed inside the timed part as Quillo reads
it; mathsteps runs in one node process (least of N runs). Answers are judged numerically:
solution sets as sets of numbers, terms at random points against the worksheet's form (a
factoring answer must also be a product with a sum among its factors). Run through
peers.sh, which installs what is missing.
"""

import argparse
import json
import math
import os
import random
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

import sympy
from sympy.core.cache import clear_cache
from sympy.parsing.sympy_parser import (implicit_multiplication, parse_expr,
                                        standard_transformations)

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.dirname(HERE)

# Kinds in the order of the table; each equation kind of the worksheet falls into one.
EQUATION_KINDS = {
    "linear": "linear",
    "quadratic_none": "quadratic",
    "quadratic_one": "quadratic",
    "quadratic_two": "quadratic",
    "fractions": "fraction",
    "roots": "root",
    "exponential": "exp/log",
    "logarithmic": "exp/log",
    "powers": "power/higher",
    "higher": "power/higher",
}
KINDS = ["linear", "quadratic", "fraction", "root", "exp/log", "power/higher", "system",
         "simplification", "factoring", "derivative"]


@dataclass
class Item:
    kind: str
    text: str  # Quillo's input syntax
    expected: object  # what the worksheet says, read by the kind's reader
    rule: str  # the Quillo rule applied
    answers: dict = field(default_factory=dict)  # tool -> (right, note)
    times: dict = field(default_factory=dict)  # tool -> microseconds
    mathsteps_answered: bool = False


# --- Quillo's syntax as Python text -------------------------------------------------------

TOKEN = re.compile(r"\s*(?:(\d+(?:\.\d+)?(?:e\d+)?)|(#[a-z]{2})|([A-Za-z][0-9]?'*)|(π)|(.))")
FUNCTIONS = {"#sq": "sqrt", "#ln": "log", "#lg": "log10", "#si": "sin", "#co": "cos",
             "#ta": "tan"}


def python_text(text):
    """A term of Quillo's syntax as a Python expression (e is Euler's number)."""
    out = []
    for number, function, name, pi, other in TOKEN.findall(text):
        if number:
            out.append(number)
        elif function:
            if function not in FUNCTIONS:
                raise ValueError(f"unknown function {function} in {text}")
            out.append(FUNCTIONS[function])
        elif name:
            out.append("E" if name == "e" else "v_" + name.replace("'", "_p"))
        elif pi:
            out.append("pi")
        elif other == "^":
            out.append("**")
        elif other in "+-*/()":
            out.append(other)
        elif other.strip():
            raise ValueError(f"unexpected {other!r} in {text}")
    return " ".join(out)


def mathjs_text(text):
    """A term of Quillo's syntax as mathsteps reads it."""
    for quillo, name in FUNCTIONS.items():
        text = text.replace(quillo + "(", name + "(")
    return text.replace("π", "pi")


def variables(text):
    return sorted({n for _, _, n, _, _ in TOKEN.findall(text) if n and n != "e"})


def symbols_of(text):
    return {"v_" + n.replace("'", "_p"): sympy.Symbol(n) for n in variables(text)}


def local_dict(text):
    names = symbols_of(text)
    names["log10"] = lambda a: sympy.log(a, 10)
    return names


def sympy_term(text, evaluate=True):
    return parse_expr(python_text(text), local_dict=local_dict(text), evaluate=evaluate)


# --- numbers ------------------------------------------------------------------------------


def number(expr):
    """The real value of a closed sympy expression, or None."""
    try:
        v = complex(sympy.N(expr, 15))
    except (TypeError, ValueError, ZeroDivisionError, OverflowError, AttributeError):
        return None
    if not (math.isfinite(v.real) and math.isfinite(v.imag)):
        return None
    if abs(v.imag) > 1e-9 * max(1.0, abs(v.real)):
        return None
    return v.real


def near(a, b, tolerance=1e-7):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def same_values(found, expected):
    """Whether two lists of numbers hold the same numbers (repeats folded)."""
    def fold(values):
        out = []
        for v in sorted(values):
            if not out or not near(out[-1], v):
                out.append(v)
        return out
    a, b = fold(found), fold(expected)
    return len(a) == len(b) and all(near(x, y) for x, y in zip(a, b))


POINTS = random.Random(20)


def points(names, count=12):
    return [{n: POINTS.uniform(0.1, 3.0) for n in names} for _ in range(count)]


def equal_at_points(answer, expected, names):
    """Whether two sympy terms agree wherever both are defined, at enough random points."""
    compared = 0
    for values in points(names):
        subs = {sympy.Symbol(n): v for n, v in values.items()}
        a, b = number(answer.subs(subs)), number(expected.subs(subs))
        if a is None or b is None:
            continue
        if not near(a, b, 1e-6):
            return False
        compared += 1
    return compared >= 2


def factored(expr):
    """A product (or power) with a sum among its factors, its divisors numbers only."""
    if isinstance(expr, sympy.Mul) and expr.args and expr.args[0] == -1:
        expr = sympy.Mul(*expr.args[1:], evaluate=False)
    factors = expr.args if isinstance(expr, sympy.Mul) else [expr]
    has_sum = False
    for f in factors:
        base, exponent = (f.args if isinstance(f, sympy.Pow) else (f, sympy.Integer(1)))
        if exponent.is_number and exponent < 0 and not base.is_number:
            return False
        has_sum = has_sum or isinstance(base, sympy.Add)
    return has_sum and (isinstance(expr, sympy.Mul) or isinstance(expr, sympy.Pow))


# --- the worksheets ---------------------------------------------------------------------


def rows(name):
    with open(os.path.join(BENCH, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("# "):
                yield line.split("\t")


def read_solutions(text):
    if text in ("all", "none"):
        return text
    return [number(sympy_term(t)) for t in text.split(";")]


def read_system(text):
    """("unique", {name: value}), ("dependent", [{name: value}...]) or ("contradictory",)."""
    def values(part):
        return {k: number(sympy_term(v)) for k, v in (p.split("=") for p in part.split(";"))}
    if text == "contradictory":
        return ("contradictory",)
    if text.startswith("dependent "):
        return ("dependent", [values(p) for p in text[len("dependent "):].split("|")])
    return ("unique", values(text))


def is_factoring(teacher):
    return factored(sympy_term(teacher, evaluate=False))


def load_items():
    items = []
    for text, kind, expected in rows("equation_corpus.tsv"):
        items.append(Item(EQUATION_KINDS[kind], text, read_solutions(expected), "SOLVE_EQ"))
    for text, _, expected in rows("system_corpus.tsv"):
        items.append(Item("system", text, read_system(expected), "SOLVE_LIN_EQ_SYS"))
    for text, teacher, _ in rows("school_corpus.tsv"):
        kind = "factoring" if is_factoring(teacher) else "simplification"
        items.append(Item(kind, text, teacher, "NORMALIZE"))
    for text, derivative in rows("function_corpus.tsv"):
        items.append(Item("derivative", text, derivative, "CURVE_SKETCHING"))
    return items


# --- judging ------------------------------------------------------------------------------


def judge_solutions(outcome, expected):
    """outcome: "all", "none", a list of numbers, or None (unsolved)."""
    if outcome is None:
        return False, "unsolved"
    if expected in ("all", "none") or outcome in ("all", "none"):
        return outcome == expected, f"{outcome} for {expected}"
    return same_values(outcome, expected), f"{outcome} for {expected}"


def judge_term(item, answer):
    """answer: a sympy term (evaluated), or None."""
    if answer is None:
        return False, "no answer"
    expected = sympy_term(item.expected)
    names = variables(item.text + " " + item.expected)
    if not equal_at_points(answer, expected, names):
        return False, f"{answer} differs from {item.expected}"
    return True, ""


def judge_factoring(item, structure, answer):
    right, note = judge_term(item, answer)
    if right and not factored(structure):
        return False, f"{structure} is not factored"
    return right, note


def judge_system(expected, outcome):
    """outcome: ("unique", {name: value}), ("dependent", check) with check(values) -> bool,
    ("contradictory",) or None."""
    if outcome is None:
        return False, "unsolved"
    if outcome[0] != expected[0]:
        return False, f"{outcome[0]} for {expected[0]}"
    if expected[0] == "unique":
        found = outcome[1]
        ok = set(found) == set(expected[1]) and all(
            found[n] is not None and near(found[n], v) for n, v in expected[1].items())
        return ok, f"{found} for {expected[1]}"
    if expected[0] == "dependent":
        return all(outcome[1](s) for s in expected[1]), "a sample solution is not in the answer"
    return True, ""


# --- Quillo -------------------------------------------------------------------------------


def run_quillo(quillo, items, reps):
    with tempfile.TemporaryDirectory() as tmp:
        batch = os.path.join(tmp, "items.tsv")
        with open(batch, "w", encoding="utf-8") as f:
            for item in items:
                f.write(f"{item.text}\t{item.rule}\n")
        env = dict(os.environ, QUILLO_DATA_DIR=os.path.join(tmp, "data"))
        done = subprocess.run([quillo, "batch", "--reps", str(reps), batch], env=env,
                              capture_output=True, text=True)
    lines = done.stdout.splitlines()
    if done.returncode > 1 or len(lines) != len(items):
        sys.exit(f"peers: quillo batch exited with {done.returncode}: {done.stderr.strip()}")
    for item, line in zip(items, lines):
        record = json.loads(line)
        item.times["quillo"] = record.get("us", math.nan)
        item.answers["quillo"] = judge_quillo(item, record)


def quillo_member_value(member):
    left, _, right = member["text"].partition("=")
    return number(sympy_term(right)) if right and re.fullmatch(r"[a-z][0-9]?", left) else None


def judge_quillo(item, record):
    if "error" in record:
        return False, record["error"]
    if record["timeout"]:
        return False, "timed out"
    members = record["members"]
    if item.rule == "SOLVE_EQ":
        outcome, values = [], []
        for m in members:
            problem = m["problem"]
            if problem == "PROBLEM_ONE_SOLUTION":
                values.append(quillo_member_value(m))
            elif problem == "PROBLEM_MANY_SOLUTIONS":
                outcome = "all"
            elif problem not in ("PROBLEM_NO_SOLUTION", "PROBLEM_NO_LEGAL_SOLUTION"):
                return False, f"{m['text']} is left unsolved"
        if outcome == "all":
            return judge_solutions("all", item.expected)
        if None in values:
            return False, "a confirmed member has no value"
        return judge_solutions(values if values else "none", item.expected)
    if item.rule == "SOLVE_LIN_EQ_SYS":
        codes = {c for m in members for c in m["errors"]}
        if "PROBLEM_LGS_OVER_DETERMINED" in codes:
            return judge_system(item.expected, ("contradictory",))
        if "PROBLEM_LGS_UNDER_DETERMINED" in codes:
            equations = [m["text"] for m in members]
            return judge_system(item.expected, ("dependent",
                                                lambda s: all(holds(e, s) for e in equations)))
        found = {}
        for m in members:
            name = m["text"].partition("=")[0]
            found[name] = quillo_member_value(m)
        return judge_system(item.expected, ("unique", found))
    result = record["result"]
    if item.rule == "CURVE_SKETCHING":
        if not result.startswith("y'="):
            return False, f"{result} is no derivative"
        return judge_term(item, sympy_term(result[3:]))
    if item.kind == "factoring":
        return judge_factoring(item, sympy_term(result, evaluate=False), sympy_term(result))
    return judge_term(item, sympy_term(result))


def holds(equation, values):
    left, _, right = equation.partition("=")
    subs = {sympy.Symbol(n): v for n, v in values.items()}
    a, b = number(sympy_term(left).subs(subs)), number(sympy_term(right).subs(subs))
    return a is not None and b is not None and near(a, b)


# --- SymPy --------------------------------------------------------------------------------


class TimeLimit(Exception):
    pass


def on_alarm(signum, frame):
    raise TimeLimit()


def sympy_query(item):
    """The timed query: reading the text and the operation, as a user would call them."""
    def parse(text):
        return parse_expr(python_text(text), local_dict=local_dict(text),
                          transformations=standard_transformations)
    if item.rule == "SOLVE_EQ":
        left, right = item.text.split("=")
        x = sympy.Symbol("x")
        return lambda: sympy.solveset(sympy.Eq(parse(left), parse(right)), x, sympy.S.Reals)
    if item.rule == "SOLVE_LIN_EQ_SYS":
        names = [sympy.Symbol(n) for n in variables(item.text)]
        def solve():
            equations = []
            for member in item.text.split("_"):
                left, right = member.split("=")
                equations.append(sympy.Eq(parse(left), parse(right)))
            return sympy.linsolve(equations, names)
        return solve
    if item.rule == "CURVE_SKETCHING":
        function = item.text.partition("=")[2] if "=" in item.text else item.text
        return lambda: sympy.diff(parse(function), sympy.Symbol("x"))
    if item.kind == "factoring":
        return lambda: sympy.factor(parse(item.text))
    return lambda: sympy.simplify(parse(item.text))


def run_sympy(items, reps, limit):
    signal.signal(signal.SIGALRM, on_alarm)
    for item in items:
        query = sympy_query(item)
        best, result, failure = math.inf, None, None
        for _ in range(reps):
            clear_cache()
            start = time.perf_counter()
            signal.setitimer(signal.ITIMER_REAL, limit)
            try:
                value = query()
            except TimeLimit:
                failure = f"over {limit:g} s"
            except Exception as e:  # an answer SymPy cannot give counts as wrong
                failure = f"{type(e).__name__}: {e}"
            finally:
                signal.setitimer(signal.ITIMER_REAL, 0)
            best = min(best, (time.perf_counter() - start) * 1e6)
            if failure:
                break
            result = value
        item.times["sympy"] = best
        item.answers["sympy"] = (False, failure) if failure else judge_sympy(item, result)


def sympy_set(result):
    if result == sympy.S.EmptySet:
        return "none"
    if isinstance(result, sympy.FiniteSet):
        values = [number(v) for v in result]
        return None if None in values else values
    if isinstance(result, (sympy.Interval, sympy.Union, sympy.Complement)) or \
            result == sympy.S.Reals:
        return "all"
    return None  # a condition set or an image set: not solved


def judge_sympy(item, result):
    if item.rule == "SOLVE_EQ":
        return judge_solutions(sympy_set(result), item.expected)
    if item.rule == "SOLVE_LIN_EQ_SYS":
        if result == sympy.S.EmptySet:
            return judge_system(item.expected, ("contradictory",))
        (solution,) = tuple(result)
        names = [sympy.Symbol(n) for n in variables(item.text)]
        free = set().union(*(v.free_symbols for v in solution))
        if free:
            def contains(values):
                # The sample lies in the family when the free names can take its values.
                equations = [sympy.Eq(v, values[str(n)]) for n, v in zip(names, solution)]
                return bool(sympy.solve(equations, list(free), dict=True))
            return judge_system(item.expected, ("dependent", contains))
        return judge_system(item.expected,
                            ("unique", {str(n): number(v) for n, v in zip(names, solution)}))
    if item.kind == "factoring":
        return judge_factoring(item, result, result)
    return judge_term(item, result)


# --- mathsteps ----------------------------------------------------------------------------


def mathsteps_op(item):
    if item.rule == "SOLVE_EQ":
        return "solve"
    if item.kind == "simplification":
        return "simplify"
    if item.kind == "factoring":
        return "factor"
    return None  # no systems, no derivatives


def mathjs_term(text):
    names = {n: sympy.Symbol(n) for n in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text)}
    names.update(sqrt=sympy.sqrt, nthRoot=lambda a, n=2: sympy.root(a, n), pi=sympy.pi,
                 e=sympy.E, log=sympy.log, sin=sympy.sin, cos=sympy.cos, tan=sympy.tan)
    return parse_expr(text.replace("^", "**"), local_dict=names,
                      transformations=standard_transformations + (implicit_multiplication,))


def run_mathsteps(items, reps):
    chosen = [i for i in items if mathsteps_op(i)]
    request = json.dumps([{"op": mathsteps_op(i), "text": mathjs_text(i.text)} for i in chosen])
    done = subprocess.run(["node", os.path.join(HERE, "mathsteps_run.js"), str(reps)],
                          input=request, capture_output=True, text=True, timeout=1800)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) != len(chosen):
        sys.exit(f"peers: mathsteps exited with {done.returncode}: {done.stderr.strip()}")
    for item, line in zip(chosen, lines):
        record = json.loads(line)
        item.times["mathsteps"] = record["us"]
        item.mathsteps_answered = record["answered"]
        item.answers["mathsteps"] = judge_mathsteps(item, record)


def judge_mathsteps(item, record):
    if not record["answered"]:
        # No step: an equation stays unsolved, a term stays as it was given.
        if item.rule == "SOLVE_EQ":
            return False, record.get("error", "no steps")
        record = dict(record, text=mathjs_text(item.text).replace("#", ""))
    try:
        if item.rule == "SOLVE_EQ":
            return judge_solutions(mathsteps_outcome(record), item.expected)
        if item.kind == "factoring":
            return judge_factoring(item, mathjs_term_unevaluated(record["text"]),
                                   mathjs_term(record["text"]))
        return judge_term(item, mathjs_term(record["text"]))
    except (SyntaxError, TypeError, ValueError, sympy.SympifyError) as e:
        return False, f"unreadable answer: {e}"


def mathjs_term_unevaluated(text):
    names = {n: sympy.Symbol(n) for n in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text)}
    names.update(sqrt=sympy.sqrt, pi=sympy.pi, e=sympy.E)
    return parse_expr(text.replace("^", "**"), local_dict=names, evaluate=False,
                      transformations=standard_transformations + (implicit_multiplication,))


def mathsteps_outcome(record):
    left, comparator, right = record["left"], record["comparator"], record["right"]
    if comparator != "=":
        return None
    if re.fullmatch(r"[a-z][0-9]?", left.strip()):
        inner = right.strip()
        parts = inner[1:-1].split(",") if inner.startswith("[") else [inner]
        values = [number(mathjs_term(p)) for p in parts]
        return None if None in values else values
    a, b = mathjs_term(left), mathjs_term(right)
    if a.free_symbols or b.free_symbols:
        return None
    va, vb = number(a), number(b)
    if va is None or vb is None:
        return None
    return "all" if near(va, vb) else "none"


# --- the table ----------------------------------------------------------------------------


def p90(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, math.ceil(0.9 * len(ordered)) - 1)]


def figures(items, tool):
    times = [i.times[tool] for i in items if tool in i.times]
    if not times:
        return None
    right = sum(1 for i in items if i.answers.get(tool, (False,))[0])
    return statistics.median(times), p90(times), right, len(times)


def cell(f):
    return "-" if f is None else f"{f[0]:9.0f} {f[1]:9.0f} {f[2]:3d}/{f[3]:<3d}"


def ratio(slow, fast):
    return "-" if slow is None or fast is None or fast[0] <= 0 else f"{slow[0] / fast[0]:7.0f}x"


def report(items, out):
    head = (f"{'kind':14} {'n':>3} | {'quillo µs':>9} {'p90':>9} {'right':7} | "
            f"{'sympy µs':>9} {'p90':>9} {'right':7} | {'mathsteps':>9} {'p90':>9} "
            f"{'right':7} | {'x sympy':>8} {'x msteps':>8} {'(on n)':>6}")
    print(head, file=out)
    print("-" * len(head), file=out)
    for kind in KINDS + ["all"]:
        group = [i for i in items if kind in ("all", i.kind)]
        if not group:
            continue
        answered = [i for i in group if i.mathsteps_answered]
        q, s, m = figures(group, "quillo"), figures(group, "sympy"), figures(group, "mathsteps")
        on = f"{len(answered):6d}" if answered else f"{'-':>6}"
        ms_ratio = ratio(figures(answered, "mathsteps"), figures(answered, "quillo"))
        print(f"{kind:14} {len(group):3d} | {cell(q)} | {cell(s)} | {cell(m):27} | "
              f"{ratio(s, q):>8} {ms_ratio:>8} {on}", file=out)
    print("times: median and p90 per item in µs, each item the least of its runs; right: "
          "answers judged right / items run; x: the peer's median over Quillo's (mathsteps on "
          "the items it answers, with at least one step)", file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("quillo", nargs="?", default=os.path.join(BENCH, "..", "build", "quillo"))
    parser.add_argument("--reps", type=int, default=5, help="runs per item (least is kept)")
    parser.add_argument("--limit", type=float, default=30.0,
                        help="seconds one SymPy query may take")
    parser.add_argument("--kinds", help="only these kinds, joined by commas")
    parser.add_argument("--wrong", action="store_true", help="list every wrong answer")
    parser.add_argument("--json", help="write every item's times and verdicts to this file")
    args = parser.parse_args()

    items = load_items()
    if args.kinds:
        wanted = set(args.kinds.split(","))
        items = [i for i in items if i.kind in wanted]
    print(f"peers: {len(items)} items, {args.reps} runs each; SymPy {sympy.__version__}, "
          f"mathsteps 0.2.0", file=sys.stderr)
    run_quillo(args.quillo, items, args.reps)
    print("peers: quillo done", file=sys.stderr)
    run_mathsteps(items, args.reps)
    print("peers: mathsteps done", file=sys.stderr)
    run_sympy(items, args.reps, args.limit)
    print("peers: sympy done", file=sys.stderr)
    report(items, sys.stdout)
    if args.wrong:
        for item in items:
            for tool, (right, note) in sorted(item.answers.items()):
                if not right:
                    print(f"  wrong  {tool:9} {item.kind:14} {item.text}: {note}")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            for item in items:
                f.write(json.dumps({"kind": item.kind, "text": item.text, "times": item.times,
                                    "answers": item.answers}) + "\n")


if __name__ == "__main__":
    main()
