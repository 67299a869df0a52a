#!/usr/bin/env bash
# Runs eep in this terminal with both of its ports on the PGM-6 simulator, so
# that Radio -> Write and Radio -> Read work without a radio. The simulator
# keeps its "radio" in BUILD/radio.img between runs and is stopped when eep
# ends. Usage: tools/run-with-simulator.sh BUILD [eep arguments...]
set -euo pipefail
build=${1:?usage: run-with-simulator.sh BUILD [arguments]}
shift

link="$build/com1"
log="$build/pgm6sim.log"
"$build/tools/pgm6sim/pgm6sim" --image "$build/radio.img" --link "$link" --auto-ptt \
    </dev/null >"$build/pgm6sim.out" 2>"$log" &
simulator=$!
trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null || true' EXIT

# The link appears once the simulator is listening.
for _ in $(seq 100); do
    [[ -L "$link" ]] && break
    kill -0 "$simulator" 2>/dev/null || { echo "pgm6sim did not start; see $log" >&2; exit 1; }
    sleep 0.05
done
[[ -L "$link" ]] || { echo "pgm6sim did not start; see $log" >&2; exit 1; }

EEP_COM1="$link" EEP_COM2="$link" "$build/src/eep" "$@"
