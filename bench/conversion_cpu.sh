#!/usr/bin/env bash
# Whole-process CPU of headless conversions, compared in one run with a
# process that does nothing (/bin/true) and with ansifilter turning the same
# ANSI art into HTML.
#
# Every command, /bin/true and ansifilter included, is started the same way by
# build/cpu_per_run (tools/cpu_per_run.cpp): in a session of its own without a
# controlling terminal, standard input and output on /dev/null, no shell or
# other wrapper in between. The commands take turns, run after run, so the
# noise of a shared machine falls on all of them alike. Figures are the median
# CPU time (user + system) of one run.
#
# Usage: bench/conversion_cpu.sh [-r RUNS] [BINARY...]
#   BINARY     one or more vortanex binaries, e.g. build/vortanex and a build
#              with -DVORTANEX_STATIC_RUNTIME=ON (default: build/vortanex)
#   -r RUNS    runs of each command (default 200)
#   CPU_PER_RUN=path   the launcher (default: beside the first binary)
#   DISK_DIR=folder    where targets on the work disk go (default: the first
#                      binary's folder); targets on tmpfs go to /dev/shm
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=200
if [ "${1:-}" = -r ]; then runs=$2; shift 2; fi
[ $# -gt 0 ] || set -- "$here/build/vortanex"
binaries=()
for b in "$@"; do binaries+=("$(realpath "$b")"); done
launcher=$(realpath "${CPU_PER_RUN:-$(dirname "${binaries[0]}")/cpu_per_run}")
corpus=$here/../shared/corpus/ansi

tmpfs=$(mktemp -d /dev/shm/vortanex-bench-XXXXXX)
disk=$(mktemp -d "${DISK_DIR:-$(dirname "${binaries[0]}")}/vortanex-bench-XXXXXX")
trap 'rm -rf "$tmpfs" "$disk"' EXIT

# Sources: the sample colour-code text, its display file, a small ANSI file.
cp "$here/samples/welcome.txt" "$tmpfs/colour.txt"
if [ -f "$corpus/jah-menu.ans" ]; then cp "$corpus/jah-menu.ans" "$tmpfs/art.ans"
else printf '\033[2J\033[1;33mANSI text\033[0m\r\n' >"$tmpfs/art.ans"; fi
"$launcher" 1 "${binaries[0]}" "$tmpfs/colour.txt" "$tmpfs/picture.pvx" >/dev/null

# The label of a binary: its build folder's name.
label_of() { basename "$(dirname "$1")"; }

# Empty programs: what starting a C, a dynamically linked C++ and a static
# program costs before any code of ours runs.
floors=()
if command -v "${CXX:-c++}" >/dev/null; then
  printf 'int main() { return 0; }\n' >"$tmpfs/empty.c"
  printf '#include <string>\nstd::string s;\nint main() { return static_cast<int>(s.size()); }\n' >"$tmpfs/empty.cpp"
  ${CC:-cc} -O2 -o "$tmpfs/empty-c" "$tmpfs/empty.c" && floors+=("empty C program (dynamic libc)" "$tmpfs/empty-c")
  ${CXX:-c++} -O2 -o "$tmpfs/empty-cxx" "$tmpfs/empty.cpp" && floors+=("empty C++ program (dynamic libstdc++)" "$tmpfs/empty-cxx")
  ${CXX:-c++} -O2 -static-libstdc++ -static-libgcc -o "$tmpfs/empty-cxx-rt" "$tmpfs/empty.cpp" &&
    floors+=("empty C++ program (static libstdc++)" "$tmpfs/empty-cxx-rt")
  ${CXX:-c++} -O2 -static -o "$tmpfs/empty-cxx-static" "$tmpfs/empty.cpp" 2>/dev/null &&
    floors+=("empty C++ program (fully static)" "$tmpfs/empty-cxx-static")
fi

# ---- Part 1: conversions against /bin/true --------------------------------------
labels=("/bin/true")
commands=(/bin/true)
for ((i = 0; i < ${#floors[@]}; i += 2)); do
  labels+=("${floors[i]}")
  commands+=(-- "${floors[i + 1]}")
done
for b in "${binaries[@]}"; do
  name=$(label_of "$b")
  for place in tmpfs disk; do
    dir=$tmpfs
    [ $place = disk ] && dir=$disk
    add() { labels+=("$name: $1, target on $place"); shift; commands+=(-- "$b" "$@"); }
    add "colour-code text -> display file" "$tmpfs/colour.txt" "$dir/$name-1.pvx"
    add "colour-code text -> colour-code text" "$tmpfs/colour.txt" "$dir/$name-2.txt"
    add "display file -> colour-code text" "$tmpfs/picture.pvx" "$dir/$name-3.txt"
    add "ANSI text ($(stat -c %s "$tmpfs/art.ans") bytes) -> display file" "$tmpfs/art.ans" "$dir/$name-4.pvx"
    add "SCREEN -> display file" SCREEN "$dir/$name-5.pvx"
    add "SCREEN -> colour-code text" SCREEN "$dir/$name-6.txt"
  done
done
mapfile -t results < <("$launcher" "$runs" "${commands[@]}")

echo "Whole-process CPU, headless, median of $runs runs each, in turn with /bin/true"
printf '%-72s %9s %13s %8s %7s\n' "command" "CPU ms" "(quartiles)" "/true" "wall ms"
read -r true_us _ <<<"${results[0]}"
for i in "${!labels[@]}"; do
  read -r median q1 q3 wall failed <<<"${results[i]}"
  awk -v l="${labels[i]}" -v m="$median" -v a="$q1" -v b="$q3" -v t="$true_us" -v w="$wall" \
    -v f="$failed" 'BEGIN { printf "%-72s %9.3f %6.2f-%-6.2f %8.2f %7.2f%s\n", l, m / 1000,
      a / 1000, b / 1000, m / t, w / 1000, (f > 0 ? "  (" f " runs failed)" : "") }'
done

# ---- Part 2: ANSI art against ansifilter ------------------------------------------
if ! command -v ansifilter >/dev/null || [ ! -d "$corpus" ]; then
  echo
  echo "ansifilter or the corpus ($corpus) is missing: no comparison with ansifilter"
  exit 0
fi
files=()
while IFS= read -r f; do files+=("$f"); done < <(find "$corpus" -maxdepth 1 -type f \
  \( -iname '*.ans' -o -iname '*.asc' \) -printf '%s\t%p\n' | sort -rn | cut -f2-)
commands=(/bin/true)
for i in "${!files[@]}"; do
  commands+=(-- ansifilter -H -i "${files[i]}" -o "$tmpfs/art-$i.html")
  for b in "${binaries[@]}"; do
    commands+=(-- "$b" "${files[i]}" "$tmpfs/art-$i-$(label_of "$b").pvx")
  done
done
mapfile -t results < <("$launcher" "$runs" "${commands[@]}")

echo
echo "ANSI art -> display file (headless) against 'ansifilter -H' (HTML), target on tmpfs,"
echo "median CPU of $runs runs each; ratio = CPU / ansifilter's CPU"
header=$(printf '%-34s %7s %9s %7s' "file" "bytes" "ansifltr" "true/af")
for b in "${binaries[@]}"; do header+=$(printf ' %16s' "$(label_of "$b")"); done
read -r true_us _ <<<"${results[0]}"
per_file=$((1 + ${#binaries[@]}))
summary=()
for group in over under; do
  echo
  if [ $group = over ]; then echo "files over 16 KB:"; else echo "files of 16 KB or less:"; fi
  echo "$header"
  for i in "${!files[@]}"; do
    size=$(stat -c %s "${files[i]}")
    if [ $group = over ] && [ "$size" -le 16384 ]; then continue; fi
    if [ $group = under ] && [ "$size" -gt 16384 ]; then continue; fi
    at=$((1 + i * per_file))
    read -r af_us _ <<<"${results[at]}"
    line=$(awk -v n="$(basename "${files[i]}")" -v s="$size" -v a="$af_us" -v t="$true_us" \
      'BEGIN { printf "%-34s %7d %9.3f %7.2f", n, s, a / 1000, t / a }')
    for j in "${!binaries[@]}"; do
      read -r v_us _ <<<"${results[at + 1 + j]}"
      line+=$(awk -v v="$v_us" -v a="$af_us" 'BEGIN { printf " %7.3f ms %5.2f", v / 1000, v / a }')
      summary+=("$group $j $(awk -v v="$v_us" -v a="$af_us" 'BEGIN { print v / a }')")
    done
    echo "$line"
  done
done
echo
for j in "${!binaries[@]}"; do
  printf '%s\n' "${summary[@]}" | awk -v j="$j" -v name="$(label_of "${binaries[j]}")" '
    $2 == j { if ($1 == "over" && $3 > over) over = $3; if ($3 > all) all = $3 }
    END { printf "%s: largest ratio to ansifilter %.2f on files over 16 KB, %.2f on all files\n",
      name, over, all }'
done
