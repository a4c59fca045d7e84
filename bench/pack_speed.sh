#!/usr/bin/env bash
# Packs against the same files unpacked, side by side: FILES copies of the
# ANSI art corpus's files (each under a name of its own) on tmpfs (/dev/shm),
# as files in folders and as ZIP packs of MEMBERS members each (deflated, as
# art packs are), converted by one batch to PNG images with and without
# packs, and once more with thumbnails and a catalogue. The commands take
# turns round after round, so that the noise of a shared machine falls on
# all of them; each figure is the median wall time of the rounds, with the
# lowest and the highest, and the median processor time (user and system,
# the workers' too). Targets are removed before each run.
#
# Usage: bench/pack_speed.sh [-n FILES] [-m MEMBERS] [-j WORKERS] [-r ROUNDS] [VORTANEX]
#   VORTANEX  the program (default build/vortanex)
#   -n FILES (default 20000), -m MEMBERS a pack (default 100), -j WORKERS
#   (default: one for each processor), -r ROUNDS (default 5)
#   VORTANEX_ANSI_CORPUS=folder  the corpus (default ../shared/corpus/ansi)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
files=20000
members=100
workers=$(nproc)
rounds=5
while getopts n:m:j:r: option; do
  case $option in
    n) files=$OPTARG ;;
    m) members=$OPTARG ;;
    j) workers=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
program=$(realpath "${1:-$here/build/vortanex}")
corpus=${VORTANEX_ANSI_CORPUS:-$here/../shared/corpus/ansi}
command -v bsdtar >/dev/null || { echo "bsdtar (libarchive-tools) is needed" >&2; exit 1; }

work=$(mktemp -d /dev/shm/vortanex-packs-XXXXXX)
trap 'rm -rf "$work"' EXIT
mapfile -t seeds < <(find "$corpus" -maxdepth 1 -type f \( -iname '*.ans' -o -iname '*.bin' -o -iname '*.xb' -o -iname '*.asc' \) | sort)
[ ${#seeds[@]} -gt 0 ] || { echo "no corpus in $corpus" >&2; exit 1; }
# The files, MEMBERS to a folder, and each folder as a pack of the same names.
mkdir "$work/files" "$work/packs"
for ((i = 0; i < files; i++)); do
  pack=$((i / members))
  seed=${seeds[$((i % ${#seeds[@]}))]}
  extension=${seed##*.}
  mkdir -p "$work/files/p$pack"
  cp "$seed" "$work/files/p$pack/m$i.$extension"
done
for folder in "$work"/files/p*; do
  (cd "$folder" && bsdtar -a -cf "$work/packs/$(basename "$folder").zip" -- *)
done
find "$work/files" -type f | sort >"$work/list"
echo "$files files of ${#seeds[@]} seeds; $(ls "$work/packs" | wc -l) packs of $members members;" \
  "$workers workers; $rounds rounds; packs $(du -sh "$work/packs" | cut -f1), files $(du -sh "$work/files" | cut -f1)"

# Runs one command after its targets are gone: its wall time and its
# processor time (the children's, the workers among them), in seconds.
run() {
  rm -rf "$work/out" "$work/art.sqlite"
  mkdir "$work/out"
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S' "$@" >"$work/output" 2>"$work/errors" || true
  end=$(date +%s.%N)
  if grep -q ' 0 failed' "$work/output"; then :; else
    echo "the run failed: $(cat "$work/output") $(head -3 "$work/errors")" >&2
  fi
  echo "$(echo "$end - $start" | bc) $(tail -1 "$work/errors" | awk '{print $1 + $2}')"
}

declare -A walls cpus
names=(files packs files+thumbnails+catalogue packs+thumbnails+catalogue)
for ((round = 0; round < rounds; round++)); do
  for name in "${names[@]}"; do
    case $name in
      files) set -- "$program" --batch --to png -j "$workers" --out "$work/out" --from-list "$work/list" ;;
      packs) set -- "$program" --batch --to png -j "$workers" --out "$work/out" "$work"/packs/*.zip ;;
      files+*) set -- "$program" --batch --to png -j "$workers" --out "$work/out" --thumbnail 160 \
        --catalogue "$work/art.sqlite" --from-list "$work/list" ;;
      packs+*) set -- "$program" --batch --to png -j "$workers" --out "$work/out" --thumbnail 160 \
        --catalogue "$work/art.sqlite" "$work"/packs/*.zip ;;
    esac
    read -r wall cpu < <(run "$@")
    walls[$name]+="$wall "
    cpus[$name]+="$cpu "
  done
done
# The median, lowest and highest of a list of numbers.
summary() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {printf "%.2f s (%.2f to %.2f)", v[int((NR + 1) / 2)], v[1], v[NR]}'; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}'; }
for name in "${names[@]}"; do
  printf '%-28s wall %s, processor %s s\n' "$name" "$(summary <<<"${walls[$name]}")" "$(median <<<"${cpus[$name]}")"
done
for pair in "files packs" "files+thumbnails+catalogue packs+thumbnails+catalogue"; do
  read -r one two <<<"$pair"
  a=$(median <<<"${walls[$one]}")
  b=$(median <<<"${walls[$two]}")
  echo "$two against $one: $(echo "scale=1; 100 * ($b - $a) / $a" | bc)% of the wall time"
done
