#!/usr/bin/env bash
# NORMALIZE (or RULES) over a corpus through `quillo batch --reps 5`: the median of the
# per-item times (each the least of five runs of reading the text, building the document and
# applying the rules), to set beside quillo_bench's BM_Normalize (BM_NormalizeSchool for the
# school worksheet, BM_SolveEq for the equations), and the peak resident memory of the batch.
#   bench/batch_corpus.sh [QUILLO [CORPUS [RULES]]]
#   RULES=SOLVE_EQ bench/batch_corpus.sh build/quillo bench/equation_corpus.tsv
# CORPUS holds one text a line, or TEXT<tab>... as bench/school_corpus.tsv, of which only
# the first column is read; lines starting with "# " are comments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quillo=${1:-$root/build/quillo}
corpus=${2:-$root/bench/corpus.txt}
rules=${3:-${RULES:-NORMALIZE}}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Each corpus line is one text; the batch reads TEXT<tab>RULES.
# The peak resident memory of the whole batch, where GNU time is at hand.
timed=()
[ -x /usr/bin/time ] && timed=(/usr/bin/time -f %M -o "$data/rss")
status=0
grep -v '^# ' "$corpus" | cut -f1 | sed "s/\$/\t$rules/" |
  QUILLO_DATA_DIR=$data/docs "${timed[@]}" "$quillo" batch --reps 5 >"$data/out.jsonl" || status=$?
if [ "$status" -gt 1 ]; then
  echo "batch_corpus: quillo batch exited with $status" >&2
  exit "$status"
fi
python3 - "$data/out.jsonl" "$data/rss" <<'PY'
import json, os, statistics, sys
items = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
done = [i for i in items if "error" not in i]
times = sorted(i["us"] for i in done)
print(f"items: {len(items)}  failed: {len(items) - len(done)}  "
      f"with bugs: {sum(1 for i in done if i['bugs'])}  "
      f"timed out: {sum(1 for i in done if i['timeout'])}")
if times:
    print(f"median_us: {statistics.median(times):g}  max_us: {times[-1]}")
if os.path.exists(sys.argv[2]):
    print(f"peak_rss_mb: {int(open(sys.argv[2]).read().split()[-1]) / 1024:.1f}")
PY
