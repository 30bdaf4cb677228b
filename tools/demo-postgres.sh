#!/usr/bin/env bash
# The demo against a plant on a PostgreSQL server: a private throw-away server (tools/pg-private.sh)
# with the demo plant, then the usual demo (tools/demo.sh) with the station pointed at it. The
# server and its data are removed when the demo ends.
#   tools/demo-postgres.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -u "${TMPDIR:-/tmp}/plantdb-demo-XXXXXX")
address=$("$root/tools/pg-private.sh" start "$dir" --watch $$ | tail -n 1)
trap '"$root/tools/pg-private.sh" stop "$dir"' EXIT
psql -q "$address" -c "CREATE DATABASE plant"
echo "Plant server: ${address%/postgres}/plant"
DEMO_PLANT="${address%/postgres}/plant" "$root/tools/demo.sh" "$build"
