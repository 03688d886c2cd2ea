#!/usr/bin/env bash
# Applies the project's .clang-format to the tree's C++ files (tracked by git).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r "$clang_format" -i --style=file
