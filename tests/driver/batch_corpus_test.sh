#!/usr/bin/env bash
# Every file of the ANSI art corpus, converted by one batch to each form, is
# byte for byte what the single-file form writes of it. The corpus is copied
# first, each file into a folder of its own (two of its files share a name
# but for the extension).
#   batch_corpus_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without the corpus.
set -uo pipefail
binary=$(realpath "$1")
root=$2
corpus=${VORTANEX_ANSI_CORPUS:-$root/../shared/corpus/ansi}
[ -d "$corpus" ] || { echo "no corpus at $corpus: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sources=()
n=0
for file in "$corpus"/*; do
  [ "$(basename "$file")" = SOURCES.md ] && continue
  n=$((n + 1))
  mkdir -p "$work/batch/$n" "$work/single/$n"
  cp "$file" "$work/batch/$n/"
  cp "$file" "$work/single/$n/"
  sources+=("$n/$(basename "$file")")
done

failures=0
for form in png pvx txt html; do
  for source in "${sources[@]}"; do
    target="${source%.*}.$form"
    (cd "$work/single" && setsid -w "$binary" --to "$form" "$source" "$target" </dev/null >/dev/null 2>&1) ||
      { echo "the single-file form failed on $source to $form"; failures=$((failures + 1)); }
  done
  summary=$(cd "$work/batch" && "$binary" --batch --to "$form" "${sources[@]}" </dev/null 2>"$work/notes")
  expected="${#sources[@]} files: ${#sources[@]} converted, 0 kept, 0 refused, 0 failed, "
  case $summary in
    "$expected"*) ;;
    *) echo "batch to $form: $summary"; failures=$((failures + 1)) ;;
  esac
  # A picture wider or taller than a screen form holds is converted with one
  # line that says what was cut, and an image or a page of art whose SAUCE
  # record names a font that is not the PC's with one that says so; nothing
  # else goes to standard error.
  if grep -v -E -e '^vortanex: [^:]+: the picture is [0-9]+ x [0-9]+; the .* holds its top-left ' \
    -e "^vortanex: [^:]+: the SAUCE record's font .* is not known " "$work/notes"; then
    echo "batch to $form: the lines above on standard error"
    failures=$((failures + 1))
  fi
done
if ! diff -r "$work/single" "$work/batch" >"$work/diff" 2>&1; then
  echo "the batch's targets differ from the single-file form's:"
  head -20 "$work/diff"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "${#sources[@]} corpus files in 4 forms: the batch writes what the single-file form writes"
