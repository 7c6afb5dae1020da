#!/usr/bin/env bash
# The toolkit-text check lists exactly the lines of its sample marked "caught": each way of
# handing one of our texts to the toolkit's text type, named or implicit, and none of the
# ways that are fine.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$here"
sample=tests/scripts/toolkit-text
expected="$(grep -n '// caught' "$sample/Sample.cpp" | cut -d: -f1 | sed "s|^|$sample/Sample.cpp:|" | sort)"
status=0
listed="$(scripts/check-toolkit-text.sh "$sample")" || status=$?
actual="$(printf '%s\n' "$listed" | cut -d: -f1,2 | sort)"
if [ "$status" -ne 1 ] || [ "$actual" != "$expected" ]; then
  echo "exit status $status (1 expected); lines listed, then lines expected:"
  printf '%s\n' "$listed"
  echo ---
  printf '%s\n' "$expected"
  exit 1
fi
