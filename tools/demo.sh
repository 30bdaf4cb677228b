#!/usr/bin/env bash
# Runs the station against the demo plant with a simulated scale and a label sink.
#   tools/demo.sh [BUILD_DIR]
# Environment: DEMO_DIR (default ./demo-data), DEMO_USER (DEMO), DEMO_PASSWORD (demo),
#              SCALE_PORT (4001), PRINTER_PORT (9100), DEMO_SCRIPT (the scale's weights).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
demo=${DEMO_DIR:-$root/demo-data}
user=${DEMO_USER:-DEMO}
password=${DEMO_PASSWORD:-demo}
scale_port=${SCALE_PORT:-4001}
printer_port=${PRINTER_PORT:-9100}
script=${DEMO_SCRIPT:-"0 for 2s, 12.345 unstable for 1s, 12.345 stable for 4s, 0 for 2s, 18.720 unstable for 1s, 18.720 stable for 4s"}
mkdir -p "$demo/labels"
plant="$demo/plant.db"

if [ ! -f "$plant" ]; then
  echo "Creating the demo plant in $plant"
  "$build/erp/plantdb" demo "$plant" --password "$password"
fi

# The station's settings for the demo: the role password of the demo plant, the sounds, the
# temporary folder. Real installations keep this file readable by the station's users only.
settings="$demo/station.ini"
if [ ! -f "$settings" ]; then
  role_password=$(head -c 64 /dev/urandom | tr -dc 'A-Z0-9' | head -c 29)
  PLANTDB_PASSWORD="$role_password" "$build/erp/plantdb" role "$plant"
  umask 077
  cat > "$settings" <<INI
[database]
role_password=$role_password
default_company=1
[folders]
temp=$demo/tmp
INI
  mkdir -p "$demo/tmp"
fi
export SAIDA_SETTINGS="$settings"
# The demo workstation's scale and printer parameters are stored under this name.
export ClientName=DEMO-STATION

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -x "$build/tools/label-sink/label-sink" ]; then
  "$build/tools/label-sink/label-sink" --tcp "127.0.0.1:$printer_port" --dir "$demo/labels" &
  pids+=($!)
  echo "label-sink: labels arrive in $demo/labels"
fi
if [ -x "$build/tools/scale-sim/scale-sim" ]; then
  "$build/tools/scale-sim/scale-sim" --model toledo --tcp "127.0.0.1:$scale_port" --script "$script" --loop &
  pids+=($!)
  echo "scale-sim: Toledo scale on 127.0.0.1:$scale_port"
fi

echo "Opening the station as $user (password: $password)"
ERP_PASSWORD="$password" "$build/erp/erp-host" --db "$plant" --user "$user" --library "$build/src/libsaida_producao.so"
