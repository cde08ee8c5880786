// Runs mathsteps on the items peers.py hands over on stdin (a JSON array of {op, text}, op
// one of solve, simplify, factor) and prints one JSON object a line: the least time of
// REPS runs in microseconds, whether it answered (at least one step) and the final form.
//   node mathsteps_run.js REPS < items.json
"use strict";
const path = require("path");
const mathsteps = require(path.join(__dirname, "node_modules", "mathsteps"));

const reps = Math.max(1, parseInt(process.argv[2] || "5", 10));
const shown = { implicit: "show" };

// mathsteps reports what it cannot do on the console; keep stdout for the records.
console.log = () => {};
console.error = () => {};

function run(op, text) {
  if (op === "solve") return mathsteps.solveEquation(text);
  if (op === "simplify") return mathsteps.simplifyExpression(text);
  return mathsteps.factor(text);
}

function finalForm(op, steps) {
  const last = steps[steps.length - 1];
  if (op === "solve") {
    const eq = last.newEquation;
    return {
      left: eq.leftNode.toString(shown),
      comparator: eq.comparator,
      right: eq.rightNode.toString(shown),
    };
  }
  return { text: last.newNode.toString(shown) };
}

const items = JSON.parse(require("fs").readFileSync(0, "utf8"));
const out = [];
for (const item of items) {
  let best = Infinity;
  let record = { answered: false };
  for (let i = 0; i < reps; ++i) {
    const start = process.hrtime.bigint();
    let steps;
    let error = null;
    try {
      steps = run(item.op, item.text);
    } catch (e) {
      error = String(e && e.message ? e.message : e);
    }
    const us = Number(process.hrtime.bigint() - start) / 1000;
    best = Math.min(best, us);
    if (i === 0) {
      if (error !== null) record = { answered: false, error };
      else if (steps && steps.length > 0)
        record = { answered: true, steps: steps.length, ...finalForm(item.op, steps) };
    }
  }
  record.us = best;
  out.push(JSON.stringify(record));
}
process.stdout.write(out.join("\n") + (out.length ? "\n" : ""));
