#!/usr/bin/env bash
# Configures and builds the project into build/ (Release with debug info):
# the preset "linux" of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux
cmake --build --preset linux
