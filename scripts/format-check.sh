#!/usr/bin/env bash
# Exits non-zero and names the files when a C++ file of the tree differs from what
# scripts/format.sh would make of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
status=0
while IFS= read -r -d '' file; do
    if ! "$clang_format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file" >&2
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
exit $status
