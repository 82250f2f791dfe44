#!/usr/bin/env bash
# Lays out a device root for the emulated chassis: the default chassis description, the
# emulated GPIO levels of its hardware identity (a Varduna: lines 83..86 = 1,1,0,1), the main
# board's PCB revision 4 (lines 155, 153, 151 = 0,0,1, with the power microcontroller), its FPGA
# reset line 112 released, and the SoC's thermal zone.
set -euo pipefail
root="$1"
src="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/emulated" "$root/tmp" "$root/data/local/videoProcessor"
if [ ! -f "$root/emulated/chassis.json" ]; then
  cp "$src/platform/emu/default-chassis.json" "$root/emulated/chassis.json"
fi
if [ ! -f "$root/emulated/gpio.json" ]; then
  printf '{"83":1,"84":1,"85":0,"86":1,"112":1,"151":1,"153":0,"155":0}\n' > "$root/emulated/gpio.json"
fi
thermal="$root/sys/devices/virtual/thermal/thermal_zone0"
if [ ! -f "$thermal/temp" ]; then
  mkdir -p "$thermal"
  printf '41500\n' > "$thermal/temp"
fi
# Supply-rail table of the board types (device data installed with the system).
if [ ! -f "$root/data/local/videoProcessor/config/boardVoltage.json" ]; then
  mkdir -p "$root/data/local/videoProcessor/config"
  cp "$src/service/config/boardVoltage.json" "$root/data/local/videoProcessor/config/boardVoltage.json"
fi
