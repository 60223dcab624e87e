#!/usr/bin/env bash
# Two clean builds of this source tree in two different folders under build/reproducible/,
# then the SHA-256 of every shipped file compared (installer, engine, stand-ins, payload,
# zip, SHA256SUMS, winget manifest). Exit code 0 when all are the same. Not part of
# scripts/test.sh: it builds the release twice over.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
LIRVO_SOURCE_DIR=$PWD LIRVO_SCRATCH=$PWD/build exec bash release/reproducible_test.sh
