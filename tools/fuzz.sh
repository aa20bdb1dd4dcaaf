#!/usr/bin/env bash
# Builds the fuzz preset and runs the scene reader's fuzz target (docs/fuzzing.md).
#   tools/fuzz.sh               the CI run: a fixed number of inputs from the seeds alone
#   tools/fuzz.sh OPTION...     libFuzzer options instead (e.g. -max_total_time=1200 -fork=4
#                               -ignore_crashes=1), over the corpus kept in build/fuzz/corpus
# The seeds are tests/fuzz/seeds, the examples, the e2e test data and the scene texts of the
# runner test's table of malformed scenes. A crash fails the run and leaves its input in
# build/fuzz/ (crash-*, timeout-*, leak-*).
set -euo pipefail
cd "$(dirname "$0")/.."

# 26 to 38 s on the development machine, by its load; the CI run allows a minute.
ci_runs=200000

tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/table" "$work/corpus"
python3 - tests/e2e/runner_test.cpp "$work/table" <<'PY'
import pathlib
import re
import sys

# MalformedCase{"Label", SCENE, ...}: SCENE is one or more adjacent string literals.
source = pathlib.Path(sys.argv[1]).read_text()
literal = re.compile(r'\s*(?:R"([^(]*)\((.*?)\)\1"|"((?:[^"\\]|\\.)*)")', re.S)
found = 0
for case in re.finditer(r'MalformedCase\{\s*"(\w+)",', source):
    pos, text = case.end(), None
    while match := literal.match(source, pos):
        raw, escaped = match.group(2), match.group(3)
        text = (text or "") + (raw if raw is not None else escaped.encode().decode("unicode_escape"))
        pos = match.end()
    if text is not None and source[pos:].lstrip().startswith(","):
        pathlib.Path(sys.argv[2], f"table-{case.group(1)}.json").write_text(text)
        found += 1
if found == 0:
    sys.exit(f"no scene texts found in the malformed-scene table of {sys.argv[1]}")
PY

root=$(pwd)
if [ $# -eq 0 ]; then
    corpus="$work/corpus"
    set -- -runs="$ci_runs" -seed=1
else
    corpus="$root/build/fuzz/corpus"
fi
mkdir -p "$corpus"
# From the build folder, where the crashes' inputs and the logs of -jobs land.
cd build/fuzz
tests/fuzz/corvella_scene_fuzzer -dict="$root/tests/fuzz/scene.dict" -timeout=10 "$@" \
    "$corpus" "$root/tests/fuzz/seeds" "$root/examples" "$root/tests/e2e/data" "$work/table"
