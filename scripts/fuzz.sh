#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs one or all of them.
#   scripts/fuzz.sh [TARGET|all] [SECONDS]      default: all, 20 s each
# New inputs collect in build/fuzz/corpus/TARGET, findings in build/fuzz/findings/. Exits
# non-zero when any target found a crash, a leak, undefined behaviour, a slow input or a
# memory blow-up; the others still run.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-20}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

list=build/fuzz/fuzz/targets.txt
findings=build/fuzz/findings
mkdir -p "$findings"
# Targets that need files keep them here, not in /tmp.
export TMPDIR="$PWD/build/fuzz/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
if [ "$target" != all ] && ! cut -f1 "$list" | grep -qx "$target"; then
  echo "fuzz: unknown target '$target'; known: $(cut -f1 "$list" | tr '\n' ' ')" >&2
  exit 2
fi

failed=()
summary=()
while IFS=$'\t' read -r -a row; do
  name="${row[0]}"
  [ "$target" = all ] || [ "$target" = "$name" ] || continue
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for d in "${row[@]:1}"; do [ -d "$d" ] && seeds+=("$d"); done
  log="build/fuzz/$name.log"
  echo "fuzz: $name for ${seconds} s"
  # A single input may take 10 s and 2 GB at most: anything slower or bigger is a finding.
  # The CPU time tells the speed on a machine busy with other work.
  TIMEFORMAT='%U %S'
  if { time build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$name-" \
    "$corpus" "${seeds[@]}" >"$log" 2>&1; } 2>"$log.cpu"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cpu=$(awk '{ print $1 + $2 }' "$log.cpu")
    per_cpu=$(awk -v r="${runs:-0}" -v c="$cpu" 'BEGIN { printf "%d", (c > 0 ? r / c : 0) }')
    summary+=("$name: ${runs:-?} runs, ${rate:-?} exec/s, $per_cpu per CPU second")
  else
    tail -n 40 "$log" >&2
    failed+=("$name")
    summary+=("$name: FAILED (log: $log)")
  fi
done <"$list"

printf 'fuzz: %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}; inputs in $findings" >&2
  exit 1
fi
