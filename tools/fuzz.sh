#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz (the fuzz preset; warnings are
# errors, as in the dev preset), then runs each on a fresh copy of its seed corpus for
# KX_FUZZ_SECONDS seconds (30 unless set). Fails when a
# target crashes or finds a broken property; the input that did it is kept in
# build/fuzz/artifacts/<target>/ and can be replayed with
#   build/fuzz/fuzz/<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

seconds="${KX_FUZZ_SECONDS:-30}"
targets=(fuzz_line_list fuzz_dosbox_config fuzz_interpreter_config)

# kx_core is instrumented for coverage (fuzzer-no-link) and checked by both
# sanitizers; the targets add -fsanitize=fuzzer themselves (fuzz/CMakeLists.txt).
cmake --preset fuzz
cmake --build --preset fuzz -j2 --target "${targets[@]}"

# The targets run here, not through ctest: the sanitizer options that the
# presets give the builds and their tests.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  artifacts="build/fuzz/artifacts/$target"
  log="build/fuzz/$target.log"
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/corpus/"$target"/* "$corpus"/
  echo "== $target: ${seconds}s on $(ls "$corpus" | wc -l) seed inputs"
  start=$SECONDS
  if "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -dict="fuzz/$target.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$corpus" >"$log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE" "$log" || true
    echo "   passed in $((SECONDS - start))s, corpus now $(ls "$corpus" | wc -l) inputs"
  else
    echo "   FAILED after $((SECONDS - start))s; end of $log:"
    tail -n 60 "$log"
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in build/fuzz/artifacts/)"
  exit 1
fi
echo "Fuzzing: ${#targets[@]} targets ran ${seconds}s each without a fault."
