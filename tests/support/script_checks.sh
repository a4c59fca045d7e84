# Sourced by the script tests: moves into a fresh folder that is removed
# at the end, and counts failed checks in `failures`.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
failures=0

# Reports a failed check.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
