#!/bin/sh
# Instructions per pixel of every pass of one frame of each benchmark scene, counted by
# callgrind: the third compose_scene of the scene (the first two build the lazy textures and
# caches), each pass's inclusive count divided by the frame's pixels. Counts do not move with
# the machine or its load, unlike times.
# Usage: tools/pass_costs.sh [BUILD_DIR [W H]]   (defaults: build 1280 720; needs valgrind)
set -eu
build=${1:-build}
w=${2:-1280}
h=${3:-720}
driver="$build/pass_costs"
if ! command -v valgrind >/dev/null 2>&1 || ! command -v callgrind_annotate >/dev/null 2>&1; then
    echo "pass_costs: needs valgrind (apt-get install valgrind)" >&2
    exit 1
fi
if [ ! -x "$driver" ]; then
    echo "pass_costs: no $driver: build the tree first (cmake --build $build)" >&2
    exit 1
fi
scenes="ghost_start timber_mid park_jump0 forest_edge"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for s in $scenes; do
    valgrind --tool=callgrind --toggle-collect=measured_frame --callgrind-out-file="$out/$s.cg" \
        "$driver" "$s" "$w" "$h" >"$out/$s.log" 2>&1 || { cat "$out/$s.log" >&2; exit 1; }
    # "Ir (pct) file:function [object]", inclusive: each function with all it calls
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$s.cg" >"$out/$s.txt"
done
# One row per pass: its label and the functions it is made of (regular expressions on the name).
cat >"$out/passes" <<'PASSES'
render_terrain|render_terrain\(\)
sky|draw_sky\(\)
draw_objects|draw_objects\(\)
lift / rails|draw_lift\(|draw_rails\(\)
board tracks|draw_board_tracks\(
rider vertex pass|draw_rider\(
shadows|draw_board_shadow\(
hand-drag spray|draw_hand_drag_spray\(
draw_rider_triangles|draw_rider_triangles\(\)
board spray|draw_snow_spray\(
falling snow|draw_falling_snow\(
whole frame|measured_frame
PASSES
for unit in pixel frame; do
    awk -v unit="$unit" -v pixels=$((w * h)) -v size="${w}x${h}" -v scenes="$scenes" -v dir="$out" '
    BEGIN {
        n = split(scenes, sc, " ")
        while ((getline line < (dir "/passes")) > 0) {
            rows++
            k = split(line, f, "|")
            label[rows] = f[1]
            pats[rows] = k - 1
            for (i = 2; i <= k; i++) pat[rows, i - 1] = ":" f[i]
        }
        for (c = 1; c <= n; c++) {
            file = dir "/" sc[c] ".txt"
            while ((getline line < file) > 0) {
                if (line !~ /^ *[0-9,]+ +\([ 0-9.]+%\) +/) continue
                count = line
                sub(/^ */, "", count)
                sub(/ .*/, "", count)
                gsub(/,/, "", count)
                name = line
                sub(/^ *[0-9,]+ +\([ 0-9.]+%\) +/, "", name)
                sub(/ \[[^]]*\]$/, "", name)
                if (name !~ /:/) name = ":" name
                for (r = 1; r <= rows; r++)
                    for (i = 1; i <= pats[r]; i++)
                        if (name ~ pat[r, i])
                            total[r, c] += count
            }
        }
        if (unit == "pixel")
            printf "instructions per pixel (per %d), one frame at %s after two warm-up frames\n", pixels, size
        else
            printf "\ninstructions per frame, millions\n"
        printf "%-22s", "pass"
        for (c = 1; c <= n; c++) printf " %12s", sc[c]
        printf "\n"
        for (r = 1; r <= rows; r++) {
            printf "%-22s", label[r]
            for (c = 1; c <= n; c++) {
                if (!((r, c) in total)) printf " %12s", "-"
                else if (unit == "pixel") printf " %12.2f", total[r, c] / pixels
                else printf " %12.3f", total[r, c] / 1e6
            }
            printf "\n"
        }
    }'
done
