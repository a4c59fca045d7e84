#!/usr/bin/env bash
# The memory of a batch's own process against the length of its list: a
# generated list of NAMES names (a million by default) of files in one folder
# of the temporary folder (TMPDIR, else /tmp), every name a hard link to a
# small colour-code text (one for every 50,000 names: a file system may take
# no more links to one file), and beside each its display file, a hard link
# to a newer one, so that
# with --skip-done every file is kept and the workers do next to nothing:
# what is measured is the batch itself (reading the list twice, planning the
# targets, reading the folder, handing the files out, taking their results).
# The list is given as a file and through a pipe (standard input, which the
# batch copies into a temporary file to read it twice). Also, for the same
# folder, a tenth of the names and a single one.
#
# The peak resident set of the batch is GNU time's (/usr/bin/time).
#
# Usage: bench/batch_memory.sh [-n NAMES] [-j WORKERS] VORTANEX...
#   each VORTANEX (a build of this program, of another commit to compare) in
#   turn on the same folder and lists
# Needs GNU time, perl (to make the hard links quickly) and room for two
# entries a name in the folder (on tmpfs each counts as an inode).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
names=1000000
workers=13
while getopts n:j: option; do
  case $option in
    n) names=$OPTARG ;;
    j) workers=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: bench/batch_memory.sh [-n NAMES] [-j WORKERS] VORTANEX..." >&2; exit 2; }
binaries=()
for binary in "$@"; do binaries+=("$(realpath "$binary")"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/vortanex-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cd "$work/files"
cp "$here/samples/welcome.txt" a.txt
touch -d '2001-01-01' a.txt
setsid -w "${binaries[0]}" a.txt a.pvx </dev/null >/dev/null 2>&1
NAMES=$names perl -e 'use File::Copy;
  for (0 .. $ENV{NAMES} - 1) {
    my ($n, $g) = (sprintf("f%07d", $_), int($_ / 50000));
    if ($_ % 50000 == 0) {
      copy("a.txt", "s$g.txt") or die; utime(978307200, 978307200, "s$g.txt") or die;
      copy("a.pvx", "t$g.pvx") or die }
    link("s$g.txt", "$n.txt") or die "$n: $!"; link("t$g.pvx", "$n.pvx") or die "$n: $!" }'
NAMES=$names perl -e 'printf("f%07d.txt\0", $_) for 0 .. $ENV{NAMES} - 1' >"$work/names"
head -z -n $((names / 10)) "$work/names" >"$work/tenth"
head -z -n 1 "$work/names" >"$work/one"

# The peak resident set of a batch, in KB, with standard input from a file:
# GNU time's %M, the largest of the batch's own and its workers' (whose own
# largest is read from /proc every 20 ms while it runs, as in
# bench/batch_speed.sh).
peaks() {
  local label=$1 input=$2
  shift 2
  /usr/bin/time -o "$work/time" -f %M "$@" >"$work/out" 2>&1 <"$input" &
  local pid=$! largest=0 kb child batch
  while kill -0 "$pid" 2>/dev/null; do
    for batch in $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
      for child in $(cat "/proc/$batch/task/$batch/children" 2>/dev/null); do
        kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$child/status" 2>/dev/null || true)
        [ -n "$kb" ] && [ "$kb" -gt "$largest" ] && largest=$kb
      done
    done
    sleep 0.02
  done
  wait "$pid" || true
  printf '  %-36s %8s KB the batch %8s KB a worker  (%s)\n' "$label" "$(tail -1 "$work/time")" \
    "$largest" "$(tail -1 "$work/out")"
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
mkfifo "$work/fifo"
for vortanex in "${binaries[@]}"; do
  echo "$vortanex, $workers workers, --skip-done over $names names in one folder:"
  batch=("$vortanex" --batch --skip-done --to pvx --jobs "$workers" -0 --from-list)
  peaks "1 name, a list file" /dev/null "${batch[@]}" "$work/one"
  peaks "$((names / 10)) names, a list file" /dev/null "${batch[@]}" "$work/tenth"
  peaks "$names names, a list file" /dev/null "${batch[@]}" "$work/names"
  # Through a FIFO, which the batch cannot read twice: it copies the list first.
  cat "$work/names" >"$work/fifo" &
  peaks "$names names through a FIFO" "$work/fifo" "${batch[@]}" -
  wait
done
