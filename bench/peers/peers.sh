#!/usr/bin/env bash
# Quillo beside SymPy (Debian's python3-sympy, cold queries) and mathsteps 0.2.0 on the
# worksheets of bench/, per kind of item: median and p90 per item, right answers, ratios.
# Installs what it needs when it is missing: python3-sympy with apt, mathsteps with npm into
# bench/peers/node_modules (git-ignored). Neither is a dependency of Quillo.
#   bench/peers/peers.sh [QUILLO] [--reps N] [--kinds linear,system,...] [--wrong] [--json FILE]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3
if ! "$python" -c 'import sympy' 2>/dev/null; then
  echo "peers: installing python3-sympy" >&2
  apt-get install -y python3-sympy >&2 || { apt-get update >&2 && apt-get install -y python3-sympy >&2; }
fi
if [ "$(node -p 'try { require(process.argv[1]).version } catch (e) { "" }' \
  "$here/node_modules/mathsteps/package.json")" != "0.2.0" ]; then
  echo "peers: installing mathsteps 0.2.0" >&2
  npm install --no-save --no-package-lock --no-audit --no-fund --prefix "$here" mathsteps@0.2.0 >&2
fi
exec "$python" "$here/peers.py" "$@"
