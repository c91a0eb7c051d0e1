#!/usr/bin/env bash
# CI step: line and branch coverage of src/ and tools/ by the native suite (the
# coverage preset), reported per file with the lines not reached
# (docs/coverage.md says why each of src/ is left). A report, not a gate: the
# suite itself must pass.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
need_packages cmake g++ googletest libgtest-dev gcovr

cmake --workflow --preset coverage --fresh
cmake/coverage.sh build/coverage
