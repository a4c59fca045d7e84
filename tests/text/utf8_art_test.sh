#!/usr/bin/env bash
# Art in UTF-8 made by the tools that are installed (toilet, figlet with the
# TOIlet fonts, chafa, lolcat) is read as UTF-8 without being told: each
# piece converts as it does with --utf8, and not as with --cp437.
# Usage: bash utf8_art_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) when none of the tools is installed.
set -u
binary=$(realpath "$1")
source_dir=$(realpath "$2")
source "$source_dir/tests/support/script_checks.sh"
PATH=$PATH:/usr/games # where Debian puts lolcat

made=0
# make_art NAME COMMAND...: the art that COMMAND writes, as NAME; nothing when
# its tool is missing.
make_art() {
    local name=$1
    shift
    command -v "$1" >/dev/null 2>&1 || return 0
    "$@" >"$name" 2>/dev/null && [ -s "$name" ] && made=$((made + 1))
}
make_art toilet-future.ans toilet -f future Hello
make_art toilet-pagga.ans toilet -f pagga --gay Art
make_art toilet-border.ans toilet -f mono12 -F border Hi
make_art figlet-smblock.ans figlet -f smblock 'Hi there'
make_art figlet-emboss.ans figlet -f emboss Yo
if command -v lolcat >/dev/null 2>&1 && command -v toilet >/dev/null 2>&1; then
    toilet -f future Rainbow | lolcat -f -S 5 >lolcat.ans 2>/dev/null && made=$((made + 1))
fi
if command -v chafa >/dev/null 2>&1; then
    "$binary" "$source_dir/samples/bs-ansilove.ans" art.png </dev/null >/dev/null 2>&1
    for symbols in block braille half sextant; do
        make_art "chafa-$symbols.ans" chafa --format symbols --symbols "$symbols" -s 30x10 --animate off art.png
    done
fi
[ "$made" -gt 0 ] || { echo "none of toilet, figlet, chafa and lolcat is installed: skipped"; exit 77; }

for art in *.ans; do
    for reading in found utf8 cp437; do
        options=()
        [ $reading = found ] || options=("--$reading")
        "$binary" "${options[@]}" "$art" "$art.$reading.pvx" </dev/null >/dev/null 2>&1 ||
            fail "$art: the conversion ($reading) failed"
    done
    cmp -s "$art.found.pvx" "$art.utf8.pvx" || fail "$art: not read as UTF-8"
    cmp -s "$art.found.pvx" "$art.cp437.pvx" && fail "$art: read as --cp437 reads it"
done
echo "$made pieces, $failures failed"
[ "$failures" -eq 0 ]
