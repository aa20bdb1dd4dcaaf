#!/usr/bin/env bash
# Builds the benchmarks in the macOS-flavour build, runs each five times and prints the
# medians and the two ratios at 64 x 64: the Coons anchor over the patch build (goal: at
# least 5) and the patch build over the memory-bound baseline (goal: at most 4).
# Extra arguments go to the benchmark executable (for example --benchmark_filter=Quad/64).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset macos
cmake --build --preset macos --target corvella_bench

results=$(mktemp)
trap 'rm -f "$results"' EXIT
build/macos/bench/corvella_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@"

python3 - "$results" <<'PY'
import json
import sys

UNIT_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

with open(sys.argv[1]) as f:
    runs = json.load(f)["benchmarks"]

medians = {}
for run in runs:
    if run.get("error_occurred"):
        print(f"  skipped {run['run_name']}: {run.get('error_message', '')}")
    elif run.get("run_type") == "aggregate" and run.get("aggregate_name") == "median":
        medians[run["run_name"]] = run["real_time"] * UNIT_TO_US[run.get("time_unit", "ns")]

print("\nMedians (wall time, microseconds):")
for name, us in medians.items():
    print(f"  {name:<28} {us:12.1f}")


def ratio(numerator, denominator, goal, meets):
    a, b = medians.get(numerator), medians.get(denominator)
    if a is None or b is None:
        print(f"  {numerator} / {denominator}: not measured")
        return
    value = a / b
    verdict = "meets" if meets(value) else "misses"
    print(f"  {numerator} / {denominator} = {value:.2f} ({verdict} the goal {goal})")


print("\nRatios at 64 x 64:")
ratio("BM_OcctCoonsQuad/64", "BM_PatchBuildQuad/64", ">= 5", lambda r: r >= 5)
ratio("BM_PatchBuildQuad/64", "BM_BaselineQuad/64", "<= 4", lambda r: r <= 4)
PY
