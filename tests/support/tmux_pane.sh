# Sourced by the tmux tests, after script_checks.sh: a tmux server of the
# test's own, a pane "test" with a plain shell in the test's folder, and
# waits on what the pane shows.

socket="vortanex-test-$$"
# Runs tmux on a server of this test's own.
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -rf "$folder"' EXIT

# Waits until a test on the pane passes; gives false after about 30 seconds
# (a loaded machine, or a memory checker, can make a run slow).
wait_until() {
    for _ in $(seq 600); do
        if eval "$1"; then return 0; fi
        sleep 0.05
    done
    return 1
}
pane() { t capture-pane -p -t test; }
pane_has() { pane | grep -qF -- "$1"; }
alternate_on() { [ "$(t display-message -p -t test '#{alternate_on}')" = "$1" ]; }
cursor_shown() { [ "$(t display-message -p -t test '#{cursor_flag}')" = "$1" ]; }

# Starts a fresh pane of COLUMNS x ROWS with a plain shell in this folder.
start_pane() {
    t kill-session -t test >/dev/null 2>&1
    t new-session -d -s test -x "$1" -y "$2" \
        "env -i PATH=/usr/bin:/bin HOME='$folder' HISTFILE=/dev/null TERM=screen LANG=C.UTF-8 PS1='$ ' TMUX=\"\$TMUX\" TMUX_PANE=\"\$TMUX_PANE\" bash --norc --noprofile -i"
    # The server stays when the session is killed for the next pane, so that
    # the next new-session does not meet a server on its way out.
    t set-option -g exit-empty off
    t set-option -t test status off
    wait_until 'pane_has "$"' || fail "the shell did not start"
    t send-keys -t test "cd '$folder' && ulimit -c 0 && clear" Enter
    wait_until '[ "$(pane | head -1)" = "$" ]' || fail "the pane was not cleared"
}

# Types a command line; the pane as it then stands goes into `before`.
type_command() {
    command_line=$1
    t send-keys -t test -l "$command_line"
    wait_until 'pane_has "$command_line"' || fail "the command line did not show"
    before=$(pane | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    t send-keys -t test Enter
}

# Checks that the pane's first rows come to be `before` and then these rows.
rows_after_before() {
    expected=$before
    for row in "$@"; do expected+=$'\n'"$row"; done
    lines=$(printf '%s\n' "$expected" | wc -l)
    wait_until '[ "$(pane | head -n "$lines")" = "$expected" ]' ||
        fail "$label: the pane shows"$'\n'"$(pane | head -n "$lines")"$'\n'"instead of"$'\n'"$expected"
}

