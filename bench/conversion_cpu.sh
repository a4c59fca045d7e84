#!/usr/bin/env bash
# Converts a typical file of each kind headless, many times, and prints the
# CPU time per run next to that of a process that does nothing, measured in
# the same run so that the noise of a shared machine shows on both sides.
#
# Usage: bench/conversion_cpu.sh [BINARY] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build/vortanex}")
runs=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$here/samples/welcome.txt" colour.txt
corpus=$here/../shared/corpus/ansi
if [ -f "$corpus/jah-menu.ans" ]; then cp "$corpus/jah-menu.ans" art.ans
else printf '\033[2J\033[1;33mANSI text\033[0m\r\n' >art.ans; fi
setsid -w "$binary" colour.txt picture.pvx </dev/null >/dev/null || true

# cpu_ms COMMAND...: user + system CPU milliseconds per run of COMMAND.
cpu_ms() {
  local TIMEFORMAT='%3U %3S' spent
  spent=$( { time (for ((i = 0; i < runs; i++)); do "$@" </dev/null >/dev/null 2>&1 || true; done) ; } 2>&1 )
  awk -v u="${spent% *}" -v s="${spent#* }" -v n="$runs" 'BEGIN { printf "%.3f", (u + s) * 1000 / n }'
}

printf '%-44s %12s\n' "conversion ($runs runs each, headless)" "CPU ms/run"
printf '%-44s %12s\n' "a process that does nothing (setsid true)" "$(cpu_ms setsid -w /bin/true)"
printf '%-44s %12s\n' "colour-code text -> display file" "$(cpu_ms setsid -w "$binary" colour.txt out.pvx)"
printf '%-44s %12s\n' "colour-code text -> colour-code text" "$(cpu_ms setsid -w "$binary" colour.txt out.txt)"
printf '%-44s %12s\n' "display file -> colour-code text" "$(cpu_ms setsid -w "$binary" picture.pvx out.txt)"
printf '%-44s %12s\n' "ANSI text -> display file" "$(cpu_ms setsid -w "$binary" art.ans out.pvx)"
printf '%-44s %12s\n' "SCREEN -> display file" "$(cpu_ms setsid -w "$binary" SCREEN out.pvx)"
printf '%-44s %12s\n' "SCREEN -> colour-code text" "$(cpu_ms setsid -w "$binary" SCREEN out.txt)"
printf '%-44s %12s\n' "the same nothing again (noise check)" "$(cpu_ms setsid -w /bin/true)"
