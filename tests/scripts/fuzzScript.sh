#!/usr/bin/env bash
# scripts/fuzz against stand-ins for the libFuzzer targets, which behave as libFuzzer does at its
# end: a clean run exits 0; a finding writes the input to -artifact_prefix and exits non-zero.
# The script must exit 0 only when no target found anything.
#   fuzzScript.sh SCRIPT
set -uo pipefail
script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/fuzz"

clean='echo "Done 100 runs in 1 second(s)"; exit 0'
crashing='for a; do case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=};; esac; done
echo "==1==ERROR: libFuzzer: deadly signal"; printf x >"${prefix}crash-da39a3ee"; exit 1'
timing_out='for a; do case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=};; esac; done
echo "==1== ERROR: libFuzzer: timeout after 11 seconds"; printf x >"${prefix}timeout-5ba93c9d"; exit 70'
stand_in() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$dir/fuzz/fuzz$1"; chmod +x "$dir/fuzz/fuzz$1"; }
for name in Envelope Account Catalogue Check Sales Shift TerminalFrames Bridge HostChannel HostResult; do
  stand_in "$name" "$clean"
done
stand_in Check "$crashing"
stand_in Bridge "$timing_out"

failures=0
# expect CODE TEXT TARGET: the script's exit code is CODE (or non-zero for "fails") and it says TEXT.
expect() {
  local want=$1 said=$2 target=$3 output code
  output=$(FUZZ_BUILD_DIR="$dir" FUZZ_NICE=0 FUZZ_JOBS=3 "$script" --no-build "$target" 1 2>&1)
  code=$?
  if { [ "$want" = fails ] && [ "$code" -eq 0 ]; } || { [ "$want" != fails ] && [ "$code" -ne "$want" ]; } ||
    ! grep -q -- "$said" <<<"$output"; then
    echo "FAIL: fuzz $target exited $code, expected $want saying \"$said\":"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok: fuzz $target exited $code saying \"$said\""
  fi
}

expect 0 "account: no finding" account
expect fails "check: FINDING (exit 1)" check
expect fails "crash-da39a3ee" check
expect fails "bridge: FINDING (exit 70)" bridge
expect fails "findings in bridge check" all
# The input an earlier run left is no finding of this one.
stand_in Check "$clean"
expect 0 "check: no finding" check
exit $((failures > 0))
