#!/usr/bin/env bash
# Builds the benchmarks in the macOS-flavour build (the preset that builds the OpenCASCADE
# anchor) and runs each five times, the runs of all of them interleaved at random, so that a
# change in the machine's load falls on all alike. Prints each benchmark's median with the
# range of its runs, then at every grid size the anchor over the patch build (goal: at least
# 2 at 8 x 8 and 16 x 16, at least 5 from 64 x 64 up) and the patch build over the
# memory-bound baseline (goal: at most 4 at 64 x 64); then at 4, 16 and 64 patches the
# MultiPatch weld against CGAL's stitch_borders (goal: faster) and meshoptimizer's remap
# (goal: within 3 times), and its time per point at 64 patches over that at 4 (goal: at most
# 1.5).
# Extra arguments go to the benchmark executable (for example --benchmark_filter=Quad/64, or
# --benchmark_repetitions=9).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset macos
cmake --build --preset macos --target corvella_bench

results=$(mktemp)
trap 'rm -f "$results"' EXIT
build/macos/bench/corvella_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@" >/dev/null

python3 - "$results" <<'PY'
import json
import statistics
import sys

UNIT_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

with open(sys.argv[1]) as f:
    runs = json.load(f)["benchmarks"]

times = {}
for run in runs:
    if run.get("error_occurred"):
        print(f"  skipped {run['run_name']}: {run.get('error_message', '')}")
    elif run.get("run_type") == "iteration":
        us = run["real_time"] * UNIT_TO_US[run.get("time_unit", "ns")]
        times.setdefault(run["run_name"], []).append(us)
medians = {name: statistics.median(values) for name, values in times.items()}

print("\nMedians (wall time, microseconds), with the range of the runs:")
for name in sorted(times, key=lambda n: (n.split("/")[0], int(n.split("/")[1]))):
    values = times[name]
    print(f"  {name:<28} {medians[name]:12.1f}   {min(values):12.1f} .. {max(values):.1f}")


def ratio(numerator, denominator, goal=None, meets=None):
    a, b = medians.get(numerator), medians.get(denominator)
    if a is None or b is None:
        return "not measured"
    value = a / b
    if goal is None:
        return f"{value:8.2f}"
    return f"{value:8.2f} ({'meets' if meets(value) else 'misses'} the goal {goal})"


sizes = sorted({int(name.split("/")[1]) for name in medians if name.startswith("BM_PatchBuildQuad/")})
print("\nRatios of the medians:")
for n in sizes:
    if n <= 16:
        anchor = ratio(f"BM_OcctCoonsQuad/{n}", f"BM_PatchBuildQuad/{n}", ">= 2", lambda r: r >= 2)
    elif n >= 64:
        anchor = ratio(f"BM_OcctCoonsQuad/{n}", f"BM_PatchBuildQuad/{n}", ">= 5", lambda r: r >= 5)
    else:
        anchor = ratio(f"BM_OcctCoonsQuad/{n}", f"BM_PatchBuildQuad/{n}")
    if n == 64:
        baseline = ratio(f"BM_PatchBuildQuad/{n}", f"BM_BaselineQuad/{n}", "<= 4", lambda r: r <= 4)
    else:
        baseline = ratio(f"BM_PatchBuildQuad/{n}", f"BM_BaselineQuad/{n}")
    print(f"  {n:3d} x {n:<3d}  anchor / patch build {anchor}")
    print(f"             patch build / baseline {baseline}")

weld_sizes = sorted({int(name.split("/")[1]) for name in medians if name.startswith("BM_MultiPatchWeld/")})
if weld_sizes:
    print("\nThe MultiPatch weld (k x k patches of 32 x 32 cells):")
for k in weld_sizes:
    weld = f"BM_MultiPatchWeld/{k}"
    print(f"  {k * k:3d} patches  stitch_borders / weld {ratio(f'BM_CgalStitchBorders/{k}', weld, '> 1', lambda r: r > 1)}")
    print(f"               weld / remap floor    {ratio(weld, f'BM_MeshoptRemap/{k}', '<= 3', lambda r: r <= 3)}")
if 2 in weld_sizes and 8 in weld_sizes:
    # Per point: (32k + 1)^2 welded points.
    per_point = (medians["BM_MultiPatchWeld/8"] / 257**2) / (medians["BM_MultiPatchWeld/2"] / 65**2)
    verdict = "meets" if per_point <= 1.5 else "misses"
    print(f"  time per point, 64 patches / 4: {per_point:8.2f} ({verdict} the goal <= 1.5)")
PY
