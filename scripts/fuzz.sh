#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang 14, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then runs each one for a bounded
# time from its seed corpus in fuzz/corpus/. A crash or a broken property ends
# the script with a non-zero status and leaves the input that caused it in
# build-fuzz/artifacts/.
#
#   scripts/fuzz.sh                  every harness, 20 s each
#   scripts/fuzz.sh 600              every harness, 10 minutes each
#   scripts/fuzz.sh 3600 fuzz_verifier   one harness for an hour
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DOCKEL_FUZZ_DIR:-$root/build-fuzz}
seconds=${1:-20}
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(
  fuzz_fixed_text fuzz_caption fuzz_drive_path fuzz_folder_names fuzz_verifier fuzz_tool_args)

"$root/scripts/install-deps.sh"
cmake -S "$root" --preset fuzz -B "$build"
cmake --build "$build" --parallel "$(nproc)" --target fuzz_harnesses

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"
for h in "${harnesses[@]}"; do
  echo "== $h for ${seconds} s"
  # New inputs go to a scratch folder, never into the seeds in the repository.
  scratch=$(mktemp -d)
  status=0
  "$build/fuzz/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$h-" "$scratch" "$root/fuzz/corpus/$h" \
    > "$build/artifacts/$h.log" 2>&1 || status=$?
  rm -rf "$scratch"
  tail -n 12 "$build/artifacts/$h.log"
  if [ "$status" -ne 0 ]; then
    echo "$h failed (status $status); the log and the input are in $build/artifacts/" >&2
    exit 1
  fi
done
