#!/bin/sh
# Formats one manual page with every groff warning turned on and fails on any warning.
# Exits 77 (skipped) where groff is missing.
page="$1"
if ! command -v groff >/dev/null 2>&1; then
  echo "SKIPPED: groff is not installed"
  exit 77
fi
warnings=$(groff -ww -man -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAILED: groff warns about $page:"
  echo "$warnings"
  exit 1
fi
echo "PASSED: $page formats without warnings"
