#!/usr/bin/env bash
# Installs what is needed, builds, and runs the demo script on embedded databases.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash examples/run-demo.sh
