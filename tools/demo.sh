#!/usr/bin/env bash
# Runs the station against the demo plant with a simulated scale and a label sink.
#   tools/demo.sh [BUILD_DIR]
# Environment: DEMO_DIR (default ./demo-data), DEMO_PLANT (the plant: default DEMO_DIR/plant.db; a
#              server address such as postgresql://plantdb@127.0.0.1:5432/plant is loaded with the
#              demo when it holds no plant yet), DEMO_USER (DEMO), DEMO_PASSWORD (demo),
#              SCALE_PORT (4001), PRINTER_PORT (9100), DEMO_SCRIPT (the scale's weights; without
#              it, and with a terminal, the weights are typed at the terminal while the station runs),
#              DEMO_STATION (the workstation: DEMO-STATION, LEITOR-STATION with a barcode reader, or
#              SERIAL-STATION with its Toledo scale on the serial port COM3, played by scale-sim on
#              a pseudo-terminal; SCALE_NOISE=1 makes that scale send line noise, as a scale set
#              to another line speed than the port does).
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
plant=${DEMO_PLANT:-$demo/plant.db}

if ! "$build/erp/plantdb" exists "$plant"; then
  echo "Creating the demo plant"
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
# The demo workstation's scale and printer parameters are stored under this name; DEMO_STATION
# picks another workstation of the demo plant (LEITOR-STATION has a serial barcode reader).
export ClientName=${DEMO_STATION:-DEMO-STATION}
# SERIAL-STATION reads its scale on COM3: the pseudo-terminal of scale-sim, through the port map.
scale_args=(--tcp "127.0.0.1:$scale_port")
scale_where="127.0.0.1:$scale_port"
if [ "$ClientName" = SERIAL-STATION ]; then
  export SAIDA_PORTS_COM3="$demo/balanca0"
  scale_args=(--pty --link "$demo/balanca0")
  scale_where="COM3 ($demo/balanca0)"
  if [ "${SCALE_NOISE:-0}" = 1 ]; then scale_args+=(--noise); fi
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -f "${weights:-}"; }
trap cleanup EXIT

if [ -x "$build/tools/label-sink/label-sink" ]; then
  "$build/tools/label-sink/label-sink" --tcp "127.0.0.1:$printer_port" --dir "$demo/labels" &
  pids+=($!)
  echo "label-sink: labels arrive in $demo/labels"
fi
# The scale: weights typed at this terminal ("12.345" a stable box, "12.345 unstable", "0" the
# empty scale), or the scripted weights when DEMO_SCRIPT is set or there is no terminal.
weights="$demo/scale-weights"
interactive=0
if [ -z "${DEMO_SCRIPT:-}" ] && [ -t 0 ]; then interactive=1; fi
if [ -x "$build/tools/scale-sim/scale-sim" ]; then
  if [ "$interactive" = 1 ]; then
    rm -f "$weights"
    mkfifo "$weights"
    exec 3<>"$weights"
    "$build/tools/scale-sim/scale-sim" --model toledo "${scale_args[@]}" <"$weights" &
    pids+=($!)
    echo "0" >&3
  else
    "$build/tools/scale-sim/scale-sim" --model toledo "${scale_args[@]}" --script "$script" --loop &
    pids+=($!)
  fi
  echo "scale-sim: Toledo scale on $scale_where"
fi

echo "Opening the station as $user (password: $password)"
ERP_PASSWORD="$password" "$build/erp/erp-host" --db "$plant" --user "$user" --library "$build/src/libsaida_producao.so" &
host_pid=$!
if [ "$interactive" = 1 ]; then
  echo
  echo "Put a box on the scale: type its weight and Enter (12.345 = a box of 12.345 kg that settles"
  echo "after a second, '12.345 unstable' = still moving, 0 = take it off). Close the station to end."
  # The terminal feed reads whole lines without a time limit, in the background, so that no
  # keystroke typed meanwhile is lost; it ends with the demo. Its input is named explicitly:
  # a background job of a script would read nothing otherwise.
  feed_weights() {
    local linha
    while IFS= read -r linha; do
      # A bare weight moves for a second before it settles, as a box put on a real scale does.
      if [[ "$linha" =~ ^[0-9]+([.][0-9]+)?$ ]]; then linha="$linha unstable for 1s, $linha"; fi
      [ -n "$linha" ] && echo "$linha" >&3
    done
  }
  feed_weights <&0 &
  pids+=($!)
fi
wait "$host_pid"
