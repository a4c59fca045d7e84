#!/usr/bin/env bash
# The viewer through a pack in a real terminal (a tmux pane): --view pack.zip
# shows the first member the program reads, the status row names it
# PACK:MEMBER, n shows the next, l lists the members with their SAUCE titles
# and authors and Enter shows the one marked; a member named with ESC shows
# as ?, and the members passed over are counted on standard error; a pack
# with no art is skipped with its reason.
# Usage: bash viewer_pack_tmux_test.sh BINARY SOURCE_DIR
set -u
if ! command -v tmux >/dev/null 2>&1 || ! command -v bsdtar >/dev/null 2>&1; then
    echo "tmux or bsdtar (libarchive-tools) is not installed: the pack viewer's tests are skipped"
    exit 0
fi
binary=$(realpath "$1")
root=$(realpath "$2")
source "$root/tests/support/script_checks.sh"
source "$root/tests/support/tmux_pane.sh"

ln -s "$binary" vx
# A SAUCE record: title, author, group, date.
sauce() {
    printf '\032SAUCE00%-35s%-20s%-20s%-8s' "$1" "$2" "$3" "$4"
    printf '\0\0\0\0\001\001\120\0\031\0\0\0\0\0\0\0IBM VGA%15s' '' | tr ' ' '\0'
}
mkdir in
{ printf '\033[1;33;44mfirst piece\033[0m\r\n'; sauce "Opening" "Ann Artist" "Pack Group" 19960501; } >in/1-first.ans
printf '\033[1;37;41msecond piece\033[0m\r\n' >in/2-second.ans
{ printf '\033[1;32mthird piece\033[0m\r\n'; sauce "Closing" "Bo Drawer" "Pack Group" 19960502; } >in/3-third.ans
printf 'MZ not art' >in/setup.exe
printf '\033[1;36mescape piece\033[0m\r\n' >"in/4-"$'\e'"]2;pwned"$'\a'".ans"
(cd in && bsdtar -a -cf ../pack.zip 1-first.ans setup.exe 2-second.ans 3-third.ans 4-*.ans)

label="the first member of a pack"
start_pane 100 25
type_command "./vx --view pack.zip 2>err.txt; echo \"rc=\$?\""
wait_until 'alternate_on 1 && pane_has "first piece"' || fail "$label: not shown:"$'\n'"$(pane)"
wait_until 'pane_has "pack.zip:1-first.ans" && pane_has "file 1 of 4"' ||
    fail "$label: the status row reads '$(pane | tail -1)'"
pane_has '"Opening" by Ann Artist (Pack Group)' || fail "$label: no SAUCE in '$(pane | tail -1)'"

label="n shows the next member"
t send-keys -t test n
wait_until 'pane_has "second piece" && pane_has "pack.zip:2-second.ans" && pane_has "file 2 of 4"' ||
    fail "$label: the pane shows"$'\n'"$(pane)"

label="l lists the members"
t send-keys -t test l
wait_until 'pane_has "3  pack.zip:3-third.ans  \"Closing\" by Bo Drawer"' ||
    fail "$label: the list shows"$'\n'"$(pane)"
pane_has '1  pack.zip:1-first.ans  "Opening" by Ann Artist' || fail "$label: no first member"
pane_has '4  pack.zip:4-?]2;pwned?.ans' || fail "$label: the ESC name is not shown safely"
pane_has 'setup.exe' && fail "$label: a member that is no art is listed"

label="Enter picks the marked member"
t send-keys -t test Down
t send-keys -t test Enter
wait_until 'pane_has "third piece" && pane_has "file 3 of 4"' || fail "$label: the pane shows"$'\n'"$(pane)"
t send-keys -t test n
wait_until 'pane_has "escape piece" && pane_has "pack.zip:4-?]2;pwned?.ans"' ||
    fail "the ESC member: the pane shows"$'\n'"$(pane)"

label="q leaves"
t send-keys -t test q
wait_until 'pane_has "rc=0"' || fail "$label: the viewer did not end well:"$'\n'"$(pane)"
grep -qF "vortanex: pack.zip: 1 member skipped: not art that VORTANEX reads" err.txt ||
    fail "$label: standard error holds '$(cat err.txt)'"

label="a pack with no art, then a pack"
(cd in && bsdtar -a -cf ../nothing.zip setup.exe)
start_pane 100 25
type_command "./vx --view nothing.zip pack.zip 2>err.txt; echo \"rc=\$?\""
wait_until 'pane_has "nothing.zip: a pack with no art files in it; skipped" && pane_has "first piece"' ||
    fail "$label: the pane shows"$'\n'"$(pane)"
t send-keys -t test q
wait_until 'pane_has "rc=1"' || fail "$label: the viewer did not end with 1:"$'\n'"$(pane)"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed checks"
    exit 1
fi
echo "all pack viewer checks passed"
