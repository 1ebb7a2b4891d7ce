#!/usr/bin/env bash
# Fails, naming the files, where a C++ file is not in the project's format
# (.clang-format); `clang-format -i` on them fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "Format: every C++ file as .clang-format says."
