#!/usr/bin/env bash
# kill_at_random.sh BINARY [KILLS]
#
# Starts conversions and kills each with SIGKILL at a random moment of its run
# (spread over the time that one run takes), KILLS times (200 by default) for
# each of two ways of writing a target, and counts what the kills left:
#
#   new file  a new target, written through a part folder: whether the
#             target is there, and how many part folders are left, before and
#             after the next run that writes into the folder;
#   in place  an older target of several kilobytes in a folder that takes no
#             new file (run as the user nobody when this script runs as root):
#             whether the target is as it was, the new picture, or cut short
#             with its older bytes in a named copy, or lost; and how many
#             copies the next run that writes the target names.
#
# The figures go to standard output, one line a way; docs/faults.md quotes them.
set -euo pipefail
binary=$(realpath "$1")
kills=${2:-200}

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 0777 "$work"
cd "$work"
mkdir -m 0777 tmp shut
export TMPDIR=$work/tmp
exec {never}<> <(:) # a pipe no one writes: `read -t` on it waits without a process

for row in $(seq 10 34); do
  printf '@%02X@row %02d of a picture that fills the screen\r\n' "$row" "$row"
done >picture.txt
printf '@2F@the next run\r\n' >next.txt
older=$(for _ in $(seq 300); do printf 'an older target of several kilobytes\r\n'; done)

# Runs the program as the user whom the in-place way writes as.
as_writer=()
if [ "$(id -u)" = 0 ]; then as_writer=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi

"$binary" picture.txt expected.txt </dev/null >/dev/null 2>&1
expected_sum=$(md5sum <expected.txt | cut -d' ' -f1)
older_sum=$(printf '%s' "$older" | md5sum | cut -d' ' -f1)

# Microseconds that one run takes, the mean of 20.
start=$(date +%s%N)
for _ in $(seq 20); do "$binary" picture.txt timing.txt </dev/null >/dev/null 2>&1; done
run_us=$((($(date +%s%N) - start) / 20000))
rm -f timing.txt

# Starts a run in the background and kills it at a random moment of its run.
kill_a_run() {
  local delay_us=$((RANDOM * 32768 + RANDOM))
  delay_us=$((delay_us % (run_us * 6 / 5 + 1)))
  "$@" </dev/null >/dev/null 2>&1 &
  local pid=$!
  read -r -t "$(printf '0.%06d' "$delay_us")" -u "$never" || true
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The sum of a file's bytes, or "none".
sum_of() { if [ -e "$1" ]; then md5sum <"$1" | cut -d' ' -f1; else echo none; fi; }

# A new file, through a part folder.
absent=0 whole=0 cut=0 parts=0 parts_after=0
for _ in $(seq "$kills"); do
  rm -f out.txt another.txt
  kill_a_run "$binary" picture.txt out.txt
  case $(sum_of out.txt) in
    none) absent=$((absent + 1)) ;;
    "$expected_sum") whole=$((whole + 1)) ;;
    *) cut=$((cut + 1)) ;;
  esac
  parts=$((parts + $(find . -maxdepth 1 -name '.vortanex-*' | wc -l)))
  "$binary" next.txt another.txt </dev/null >/dev/null 2>&1
  parts_after=$((parts_after + $(find . -maxdepth 1 -name '.vortanex-*' | wc -l)))
  find . -maxdepth 1 -name '.vortanex-*' -exec rm -rf {} +
done
echo "new file, $kills kills: no target $absent, the new picture $whole, cut short $cut;" \
  "part folders left $parts, still there after the next run $parts_after"

# In place, in a folder that takes no new file.
as_was=0 whole=0 kept=0 lost=0 copies=0 named=0
for _ in $(seq "$kills"); do
  chmod 0777 shut
  printf '%s' "$older" >shut/out.txt
  chmod 0666 shut/out.txt
  chmod 0555 shut
  rm -f tmp/*
  kill_a_run "${as_writer[@]}" "$binary" picture.txt shut/out.txt
  now=$(sum_of shut/out.txt)
  copy_holds_older=0
  for copy in tmp/vortanex-older-*; do
    [ -e "$copy" ] || continue
    copies=$((copies + 1))
    [ "$(sum_of "$copy")" = "$older_sum" ] && copy_holds_older=1
  done
  if [ "$now" = "$older_sum" ]; then
    as_was=$((as_was + 1))
  elif [ "$now" = "$expected_sum" ]; then
    whole=$((whole + 1))
  elif [ "$copy_holds_older" = 1 ]; then
    kept=$((kept + 1))
  else
    lost=$((lost + 1))
  fi
  said=$("${as_writer[@]}" "$binary" next.txt shut/out.txt </dev/null 2>&1 >/dev/null || true)
  named=$((named + $(grep -c 'left its older bytes in' <<<"$said" || true)))
done
echo "in place, $kills kills: the target as it was $as_was, the new picture $whole," \
  "cut short with its older bytes kept $kept, lost $lost;" \
  "copies of older bytes left $copies, named by the next run $named"
