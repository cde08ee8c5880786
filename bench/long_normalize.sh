#!/usr/bin/env bash
# Time and peak memory of NORMALIZE on inputs of nearly 10 000 characters (the longest the
# reader accepts): sums, products, fractions to add, squares to expand. One run each.
#   bench/long_normalize.sh [QUILLO]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quillo=${1:-$root/build/quillo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
random.seed(7)
v = "abcxyz"
def pick(): return random.choice(v)
def n(a, b): return str(random.randint(a, b))
shapes = {
    "sum": lambda: f"{n(1,9)}*{pick()}^{n(1,3)}",
    "sum_of_products": lambda: f"{n(2,9)}*{pick()}*{pick()}",
    "product_of_sums": lambda: f"({pick()}+{n(1,9)})",
    "product_of_powers": lambda: f"{pick()}^{n(1,4)}",
    "fractions": lambda: f"{n(2,9)}*{pick()}^{n(1,3)}/{n(2,5)}",
    "fractions_of_variables": lambda: f"{n(1,9)}/{pick()}",
    "squares": lambda: f"({pick()}-{n(1,9)})^2",
    "fractions_of_sums": lambda: f"({pick()}+{n(1,9)})/({pick()}-{n(1,9)})",
}
for name, summand in shapes.items():
    sep = "*" if name.startswith("product") else "+"
    text = ""
    while True:
        longer = text + (sep if text else "") + summand()
        if len(longer) > 9990: break
        text = longer
    open(f"{sys.argv[1]}/{name}", "w").write(text)
PY
printf '%-24s %8s %10s %s\n' shape seconds peak_MB outcome
for f in "$work"/*; do
  name=$(basename "$f")
  /usr/bin/time -f '%e %M' -o "$work/time" "$quillo" apply "$(cat "$f")" NORMALIZE \
    --data-dir "$work/data" >"$work/out" 2>/dev/null || true
  read -r seconds kb <"$work/time"
  outcome=done
  grep -q INFO_TIMEOUT "$work/out" && outcome=timeout
  grep -q INFO_STEPS_LIMIT "$work/out" && outcome="$outcome, steps bounded"
  printf '%-24s %8s %10d %s\n' "$name" "$seconds" $((kb / 1024)) "$outcome"
done
