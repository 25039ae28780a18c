#!/usr/bin/env bash
# Checks that every C++ file of the project (its .cpp and .h files, build
# folders aside) is laid out as .clang-format says: clang-format
# --dry-run --Werror, which names each place that differs. Exits 1 when one
# does. `clang-format -i <file>` lays a file out.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "$0: clang-format is not installed (tools/install-deps.sh installs it)" >&2
  exit 2
fi

# The folders .gitignore leaves out hold no file of the project.
mapfile -d '' files < <(find . \( -path './build*' -o -path ./out -o -path ./.cache -o -path ./.git \) -prune \
  -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format: the files above differ from .clang-format (clang-format -i <file>)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files as .clang-format lays them out"
