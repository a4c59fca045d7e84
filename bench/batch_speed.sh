#!/usr/bin/env bash
# A whole archive in one run, measured side by side: files from the ANSI art
# corpus and colour-code texts made of it, on tmpfs (/dev/shm), converted
#   - to display files by one batch, against xargs of the single-file form
#     (the fully static build) and against reading every file once (cat of the
#     same files, in as many processes as workers, each given its share of the
#     names at once), and copying every file once into one new folder (cp,
#     the same way): what creating that many files costs the file system;
#   - to PNG images by one batch (and by one with --fast), against xargs of
#     the single-file form and against ansilove under the same xargs, and
#     against the batch of another build (-b BEFORE: the CPU time, user +
#     system of every process of the batch, and the bytes of the images, side
#     by side);
#   - both again on two processors (taskset -c 0,1), the same commands;
#   - the status line's cost: the batch with standard error on a terminal
#     (a pseudo-terminal that script(1) makes) and without;
#   - the peak resident set of the batch's workers and of the batch itself,
#     for a tenth of the files, for all of them, and for copies of the tallest
#     sources that a conversion takes.
# The commands take turns round after round, so that the noise of a shared
# machine falls on all of them; each figure is the median wall time of the
# rounds, with the lowest and the highest (and of the CPU times, for PNG).
# Targets are removed before each run, so that every run writes new files.
#
# Usage: bench/batch_speed.sh [-n FILES] [-j WORKERS] [-r ROUNDS] [-b BEFORE] [STATIC [BATCH]]
#   STATIC   a vortanex built with -DVORTANEX_STATIC_RUNTIME=FULL; without it the
#            script builds one into build-static (CMake and Ninja needed)
#   BATCH    the vortanex that runs the batch (default: STATIC)
#   -n FILES files to convert (default 20000), -j WORKERS (default 15),
#   -r ROUNDS (default 3), -b BEFORE a vortanex of before whose PNG batch is
#   measured beside BATCH's
#   SKIP="png two-cores" leaves parts out (pvx png two-cores status memory)
#   BEFORE=vortanex  another build (of the commit before a change) whose batch
#            to display files takes its turn beside the others
#   VORTANEX_ANSI_CORPUS=folder  the corpus (default ../shared/corpus/ansi;
#            without one, the samples are the seeds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
files=20000
workers=15
rounds=3
before=""
while getopts n:j:r:b: option; do
  case $option in
    n) files=$OPTARG ;;
    j) workers=$OPTARG ;;
    r) rounds=$OPTARG ;;
    b) before=$(realpath "$OPTARG") ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
skip=" ${SKIP:-} "
if [ $# -ge 1 ]; then
  static=$(realpath "$1")
else
  static=$here/build-static/vortanex
  if [ ! -x "$static" ]; then
    cmake -S "$here" -B "$here/build-static" -G Ninja -DVORTANEX_STATIC_RUNTIME=FULL \
      -DVORTANEX_TESTS=OFF -DVORTANEX_BENCHMARKS=OFF >/dev/null
    cmake --build "$here/build-static" --target vortanex >/dev/null
  fi
fi
batch=$(realpath "${2:-$static}")
before=${BEFORE:+$(realpath "$BEFORE")}
corpus=${VORTANEX_ANSI_CORPUS:-$here/../shared/corpus/ansi}

work=$(mktemp -d /dev/shm/vortanex-batch-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/art" "$work/seed"

# The seeds: each file of the corpus (or the samples without it), and the
# colour-code text that the single-file form makes of each.
. "$here/bench/corpus_seeds.sh"
make_corpus_seeds "$work/seed" "$static" "$corpus"
seeds=("$work"/seed/*)
# The files: the seeds in turn, each under a name of its own.
for ((i = 0; i < files; ++i)); do
  seed=${seeds[i % ${#seeds[@]}]}
  printf -v name 'f%05d.%s' "$i" "${seed##*.}"
  cp "$seed" "$work/art/$name"
done
cd "$work/art"
names=(*)
printf '%s\0' "${names[@]}" >"$work/names"
share=$(((files + workers - 1) / workers))
# Arguments of the single-file form: SOURCE TARGET; of ansilove: TARGET SOURCE.
for form in pvx png; do
  for name in "${names[@]}"; do printf '%s\0%s\0' "$name" "${name%.*}.$form"; done >"$work/pairs.$form"
done
for name in "${names[@]}"; do printf '%s\0%s\0' "${name%.*}.ans.png" "$name"; done >"$work/pairs.ansilove"
bytes=$(du -sb "$work/art" | cut -f1)

# Removes every target and copy, so that the next run writes new files.
clean() {
  find "$work/art" -maxdepth 1 \( -name '*.pvx' -o -name '*.png' -o -name '.vortanex-*' \) \
    -exec rm -rf {} + 2>/dev/null || true
  rm -rf "$work/copies"
  mkdir "$work/copies"
}

# The commands, by label; $pin is empty or "taskset -c 0,1".
run_command() {
  case $1 in
    batch-pvx | batch-pvx-over) $pin "$batch" --batch --to pvx --jobs "$workers" --from-list "$work/names" -0 ;;
    batch-pvx-before) $pin "$before" --batch --to pvx --jobs "$workers" --from-list "$work/names" -0 ;;
    batch-pvx-own) $pin "$batch" --batch --to pvx --from-list "$work/names" -0 ;;
    xargs-pvx) $pin setsid -w xargs -0 -n 2 -P "$workers" "$static" --to pvx <"$work/pairs.pvx" ;;
    cat) $pin xargs -0 -n "$share" -P "$workers" cat <"$work/names" >/dev/null ;;
    cp) $pin xargs -0 -n "$share" -P "$workers" cp -t "$work/copies" <"$work/names" ;;
    batch-png) $pin "$batch" --batch --to png --jobs "$workers" --from-list "$work/names" -0 ;;
    batch-png-fast) $pin "$batch" --batch --to png --fast --jobs "$workers" --from-list "$work/names" -0 ;;
    batch-png-before) $pin "$before" --batch --to png --jobs "$workers" --from-list "$work/names" -0 ;;
    xargs-png) $pin setsid -w xargs -0 -n 2 -P "$workers" "$static" --to png <"$work/pairs.png" ;;
    ansilove) $pin xargs -0 -n 2 -P "$workers" ansilove -q -o <"$work/pairs.ansilove" ;;
    batch-terminal) script -qfec "$batch --batch --to pvx --jobs $workers --from-list $work/names -0" /dev/null ;;
    batch-no-terminal) script -qfec "$batch --batch --to pvx --jobs $workers --from-list $work/names -0 2>/dev/null" /dev/null ;;
  esac
}

# Runs each command once a round, in turn (each round starting one further
# on), and keeps the wall seconds of each run in times[label], its CPU seconds
# (user + system of the command and every process it waited for) in
# cpu[label] and, for a PNG run, the bytes of the images it wrote in
# png_bytes[label].
declare -A times cpu png_bytes
TIMEFORMAT='%R %U %S'
measure() {
  local labels=("$@") round i label spent
  for ((round = 0; round < rounds; ++round)); do
    for ((i = 0; i < ${#labels[@]}; ++i)); do
      label=${labels[(i + round) % ${#labels[@]}]}
      clean
      # Over the targets of a run before: what a second run of an archive costs.
      [[ $label == *-over ]] && run_command batch-pvx >/dev/null 2>&1 </dev/null
      spent=$({ time run_command "$label" >/dev/null 2>&1 </dev/null || true; } 2>&1)
      read -r wall user system <<<"$spent"
      times[$label]+="$wall "
      cpu[$label]+="$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }') "
      if [[ $label == *png* || $label == ansilove ]]; then
        png_bytes[$label]=$(find "$work/art" -maxdepth 1 -name '*.png' -printf '%s\n' |
          awk '{ n += $1 } END { print n + 0 }')
      fi
    done
  done
}

# The median, lowest and highest of a label's times (or, with a second
# argument "cpu", of its CPU times).
stats() {
  local values=${times[$1]}
  [ "${2:-}" = cpu ] && values=${cpu[$1]}
  tr ' ' '\n' <<<"$values" | grep . | sort -g | awk '{ v[NR] = $1 }
  END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f", m, v[1], v[NR] }'
}
median() { stats "$1" | cut -d' ' -f1; }
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { printf "%.2f", a / b }'; }
show() {
  local label=$1 what=$2
  read -r m low high <<<"$(stats "$label")"
  printf '  %-62s %8.3f s  (%.3f-%.3f)\n' "$what" "$m" "$low" "$high"
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$files files ($(((bytes + 512) / 1024)) KB) on tmpfs, ${#seeds[@]} seeds, $workers workers, $rounds rounds"
echo "batch: $batch"
echo "single-file form: $static"

for cores in all two; do
  if [ $cores = two ]; then
    [[ $skip == *" two-cores "* ]] && continue
    pin="taskset -c 0,1"
    echo
    echo "On two processors (taskset -c 0,1), the same commands:"
  else
    pin=""
  fi
  if [[ $skip != *" pvx "* ]]; then
    times=()
    pvx=(batch-pvx batch-pvx-over batch-pvx-own xargs-pvx cat cp)
    if [ -n "$before" ]; then pvx+=(batch-pvx-before); fi
    measure "${pvx[@]}"
    echo
    echo "To display files:"
    show batch-pvx "vortanex --batch --to pvx --jobs $workers"
    if [ -n "$before" ]; then show batch-pvx-before "the same with $before"; fi
    show batch-pvx-over "the same over the targets of a run before"
    show batch-pvx-own "the same, one worker a processor ($($pin nproc))"
    show xargs-pvx "xargs -P $workers of the single-file form (static)"
    show cat "cat of the same files, $workers processes"
    show cp "cp of the same files into one new folder, $workers processes"
    echo "  batch faster than xargs: $(ratio xargs-pvx batch-pvx) x; batch / cat: $(ratio batch-pvx cat) x;" \
      "batch / cp: $(ratio batch-pvx cp) x; over the targets / cat: $(ratio batch-pvx-over cat) x;" \
      "one worker a processor / cat: $(ratio batch-pvx-own cat) x"
    if [ -n "$before" ]; then
      echo "  the build before / cat: $(ratio batch-pvx-before cat) x;" \
        "faster than the build before: $(ratio batch-pvx-before batch-pvx) x"
    fi
  fi
  if [[ $skip != *" png "* ]]; then
    times=()
    cpu=()
    png=(batch-png batch-png-fast)
    [ -n "$before" ] && png+=(batch-png-before)
    png+=(xargs-png)
    command -v ansilove >/dev/null && png+=(ansilove)
    measure "${png[@]}"
    echo
    echo "To PNG images:"
    show batch-png "vortanex --batch --to png --jobs $workers"
    show batch-png-fast "the same with --fast"
    [ -n "$before" ] && show batch-png-before "the same by the build of before"
    show xargs-png "xargs -P $workers of the single-file form (static)"
    if command -v ansilove >/dev/null; then
      show ansilove "ansilove under the same xargs"
      echo "  batch faster than xargs: $(ratio xargs-png batch-png) x; than ansilove: $(ratio ansilove batch-png) x"
    else
      echo "  batch faster than xargs: $(ratio xargs-png batch-png) x (no ansilove)"
    fi
    echo "  CPU (user + system, every process), median (lowest-highest), and the images' bytes:"
    for label in "${png[@]}"; do
      read -r m low high <<<"$(stats "$label" cpu)"
      printf '    %-18s %9.3f s  (%.3f-%.3f)  %12d bytes\n' "$label" "$m" "$low" "$high" \
        "${png_bytes[$label]}"
    done
    if [ -n "$before" ]; then
      for label in batch-png batch-png-fast; do
        awk -v a="$(stats batch-png-before cpu | cut -d' ' -f1)" -v b="$(stats $label cpu | cut -d' ' -f1)" \
          -v x="${png_bytes[batch-png-before]}" -v y="${png_bytes[$label]}" \
          -v wall="$(ratio batch-png-before $label)" -v label="$label" \
          'BEGIN { printf "  %s against the build of before: %.2f x faster by CPU, %s x by wall time; bytes x %.4f\n", label, a / b, wall, y / x }'
      done
    fi
  fi
done

pin=""
if [[ $skip != *" status "* ]] && command -v script >/dev/null; then
  times=()
  saved_rounds=$rounds
  rounds=$((rounds * 3))
  measure batch-terminal batch-no-terminal
  rounds=$saved_rounds
  echo
  echo "The status line (both under script, $((saved_rounds * 3)) rounds):"
  show batch-terminal "standard error on the terminal: the status line drawn"
  show batch-no-terminal "standard error on /dev/null: none"
  echo "  its cost: $(awk -v a="$(median batch-terminal)" -v b="$(median batch-no-terminal)" \
    'BEGIN { printf "%+.1f %%", (a / b - 1) * 100 }')"
fi

# The peak resident sets (VmHWM) of a batch's workers, the largest of them,
# and of the batch itself, in KB, read from /proc every 20 ms while it runs.
peaks() {
  "$@" >/dev/null 2>&1 </dev/null &
  local pid=$! workers=0 own=0 kb child
  while kill -0 "$pid" 2>/dev/null; do
    for child in $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
      kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$child/status" 2>/dev/null || true)
      [ -n "$kb" ] && [ "$kb" -gt "$workers" ] && workers=$kb
    done
    kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$kb" ] && [ "$kb" -gt "$own" ] && own=$kb
    sleep 0.02
  done
  wait "$pid" || true
  printf '  %-50s %8s KB a worker %8s KB the batch\n' "$label" "$workers" "$own"
}

if [[ $skip != *" memory "* ]]; then
  echo
  echo "Peak resident sets (VmHWM), the largest worker's and the batch's own:"
  for count in $((files / 10)) "$files"; do
    clean
    head -z -n "$count" "$work/names" >"$work/some"
    label="$count files to PNG"
    peaks "$batch" --batch --to png --jobs "$workers" --from-list "$work/some" -0
  done
  mkdir "$work/tall"
  cd "$work/tall"
  head -c 65534 /dev/zero | tr '\0' '\n' >feeds.ans
  { printf '@07@'; for ((i = 0; i < 21843; ++i)); do printf 'x\r\n'; done; } >lines.txt
  for ((i = 0; i < 4300; ++i)); do printf '\033[3%dmrow %05d\n' $((i % 8)) "$i"; done >art.ans
  for ((i = 0; i < 4 * workers; ++i)); do
    for tall in feeds.ans lines.txt art.ans; do cp "$tall" "$i-$tall"; done
  done
  label="$((12 * workers)) of the tallest sources to PNG"
  peaks "$batch" --batch --to png --jobs "$workers" [0-9]*-*
fi
