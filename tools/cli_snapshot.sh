#!/bin/sh
# Writes what the CLI prints for every line of a corpus (apply NORMALIZE,
# recommend, page, svg) into one file per command, so that two builds can be
# compared byte for byte:  tools/cli_snapshot.sh build/quillo bench/corpus.txt OUT
# Step ids are random and timings vary, so both are written as placeholders.
set -eu
quillo=$1 corpus=$2 out=$3
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for command in apply recommend page svg; do
  : >"$out/$command.txt"
done
while IFS= read -r line || [ -n "$line" ]; do
  [ -z "$line" ] && continue
  for command in apply recommend page svg; do
    {
      printf '=== %s\n' "$line"
      case $command in
        apply) "$quillo" apply --data-dir "$data" -- "$line" NORMALIZE 2>&1 || echo "exit $?" ;;
        page) "$quillo" page --data-dir "$data" -- "$line" NORMALIZE 2>&1 || echo "exit $?" ;;
        *) "$quillo" "$command" --data-dir "$data" -- "$line" 2>&1 || echo "exit $?" ;;
      esac
    } | sed -E -e 's/INFO_TIME__[0-9.]+/INFO_TIME__T/g' -e 's/(S[A-Z]__)[0-9]+/\1ID/g' \
      -e 's/(Calculated in) [0-9.]+ s/\1 T s/g' >>"$out/$command.txt"
  done
done <"$corpus"
