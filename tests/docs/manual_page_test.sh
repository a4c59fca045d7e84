#!/usr/bin/env bash
# The manual page formats without a single groff warning, and `man -l` shows
# it with every section and no line wider than the 80-column terminal.
# Usage: manual_page_test.sh BINARY SOURCE_DIR. Ends with 77 (skipped) when
# groff or man is missing.
set -euo pipefail
page="$2/man/vortanex.1"
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about $page:"
  echo "$warnings"
  exit 1
fi

shown=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>&1)
for section in NAME SYNOPSIS DESCRIPTION "FILE FORMATS" "EXIT STATUS" ENVIRONMENT DIAGNOSTICS NOTES EXAMPLES; do
  grep -qx "$section" <<<"$shown" || { echo "man -l shows no $section section"; exit 1; }
done
wide=$(awk 'length($0) > 80' <<<"$shown")
if [ -n "$wide" ]; then
  echo "lines wider than 80 columns:"
  echo "$wide"
  exit 1
fi
echo "the manual page formats cleanly"
