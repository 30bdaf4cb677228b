#!/usr/bin/env bash
# Builds and runs the libFuzzer targets of tests/fuzz.
#   run_fuzz.sh build CXX SOURCE_DIR WORK_DIR QT_INCLUDES(colon-separated) QT_CORE_LIB "TARGETS" \
#               [GUI_INCLUDES(colon-separated) GUI_LIBS(colon-separated)]
#   The target zpl (label pictures) also takes the renderer's sources, Qt Gui and libzint.
#   run_fuzz.sh run TARGET SEED_DIR WORK_DIR
# SAIDA_FUZZ_SECONDS sets the run time of each target (default 8).
set -euo pipefail

mode=$1
shift
case "$mode" in
build)
  cxx=$1 src=$2 work=$3 qt_includes=$4 qt_core=$5 targets=$6 gui_includes=${7:-} gui_libs=${8:-}
  mkdir -p "$work/obj"
  flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
         -I"$src/src" -I"$src/tests/fuzz")
  IFS=: read -r -a incs <<<"$qt_includes"
  for i in "${incs[@]}"; do flags+=(-isystem "$i"); done
  objs=()
  for f in balanca texto_numerico leitura_modelo leitura_arquivo aceitacao_peso \
           decodificador_lider decodificador_toledo decodificador_libratek decodificador_digitron; do
    "$cxx" "${flags[@]}" -c "$src/src/weighing/$f.cpp" -o "$work/obj/$f.o"
    objs+=("$work/obj/$f.o")
  done
  "$cxx" "${flags[@]}" -c "$src/src/station/leituras/codigos_leitura.cpp" -o "$work/obj/codigos_leitura.o"
  objs+=("$work/obj/codigos_leitura.o")
  render_objs=()
  render_flags=()
  render_libs=()
  if [[ " $targets " == *" zpl "* ]]; then
    IFS=: read -r -a gincs <<<"$gui_includes"
    # The compiler's own system folder stays out: named again with -isystem it breaks the C++
    # library's include_next of the C headers.
    for i in "${gincs[@]}"; do [ "$i" = /usr/include ] || render_flags+=(-isystem "$i"); done
    IFS=: read -r -a render_libs <<<"$gui_libs"
    for f in "$src"/src/labels/render/*.cpp; do
      o="$work/obj/render_$(basename "$f" .cpp).o"
      "$cxx" "${flags[@]}" "${render_flags[@]}" -c "$f" -o "$o"
      render_objs+=("$o")
    done
  fi
  for t in $targets; do
    extra=()
    [ "$t" = zpl ] && extra=("${render_flags[@]}" "${render_objs[@]}" "${render_libs[@]}")
    "$cxx" "${flags[@]}" -fsanitize=fuzzer "$src/tests/fuzz/fuzz_$t.cpp" "${objs[@]}" "${extra[@]}" "$qt_core" \
      -Wl,-rpath,"$(dirname "$qt_core")" -o "$work/fuzz_$t"
  done
  ;;
run)
  target=$1 seeds=$2 work=$3
  corpus="$work/corpus_$target"
  mkdir -p "$corpus"
  cd "$work"
  exec "./fuzz_$target" -max_total_time="${SAIDA_FUZZ_SECONDS:-8}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$seeds"
  ;;
*)
  echo "usage: $0 build|run ..." >&2
  exit 2
  ;;
esac
