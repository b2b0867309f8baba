#!/usr/bin/env bash
# Draws frame_bench's CSV (one script) as a PNG: frame CPU per measured moment, engine against naive,
# medians as bars and min-max as whiskers. Needs ImageMagick's convert for the SVG -> PNG step.
#   bench/plot_frames.sh FRAMES.csv OUT.png [SCRIPT]   (default script: level1_playthrough.qa)
set -euo pipefail
csv=$1
out=$2
script=${3:-level1_playthrough.qa}
svg=$(mktemp --suffix=.svg)
trap 'rm -f "$svg"' EXIT
awk -F, -v script="$script" '
NR > 1 && $1 == script { n++; t[n] = $2; e[n] = $3; emin[n] = $4; emax[n] = $5; v[n] = $6; vmin[n] = $7; vmax[n] = $8
                         if ($8 > top) top = $8 }
END {
  W = 1100; H = 560; L = 70; R = 20; T = 50; B = 90
  top = (int(top / 1000) + 1) * 1000
  pw = (W - L - R) / n; bw = pw * 0.36
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"DejaVu Sans\" font-size=\"13\">\n", W, H
  printf "<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", W, H
  printf "<text x=\"%d\" y=\"28\" font-size=\"17\">Frame CPU (update + draw) per measured moment of %s, headless software renderer</text>\n", L, script
  for (g = 0; g <= top; g += 1000) {
    y = T + (H - T - B) * (1 - g / top)
    printf "<line x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", L, W - R, y, y
    printf "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%.0f ms</text>\n", L - 6, y + 4, g / 1000
  }
  for (i = 1; i <= n; i++) {
    x = L + (i - 1) * pw + pw * 0.12
    bar(x, e[i], emin[i], emax[i], "#2e86de")
    bar(x + bw, v[i], vmin[i], vmax[i], "#e17055")
    printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" font-size=\"11\">%.1f</text>\n", x + bw, H - B + 16 + (i % 2) * 14, t[i]
  }
  printf "<rect x=\"%d\" y=\"%d\" width=\"14\" height=\"14\" fill=\"#2e86de\"/><text x=\"%d\" y=\"%d\">engine (atlases, culling, batching)</text>\n", L + 10, T, L + 30, T + 12
  printf "<rect x=\"%d\" y=\"%d\" width=\"14\" height=\"14\" fill=\"#e17055\"/><text x=\"%d\" y=\"%d\">naive (one SDL_RenderCopyEx per sprite, whole pictures)</text>\n", L + 330, T, L + 350, T + 12
  printf "<text x=\"%d\" y=\"%d\">game time of the moment (s); bars: median, whiskers: min-max</text>\n", L, H - 8
  print "</svg>"
}
function bar(x, m, lo, hi, colour,   y0, y, ylo, yhi) {
  y0 = T + (H - T - B); y = T + (H - T - B) * (1 - m / top)
  ylo = T + (H - T - B) * (1 - lo / top); yhi = T + (H - T - B) * (1 - hi / top); if (yhi < T) yhi = T
  printf "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n", x, y, bw, y0 - y, colour
  printf "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"black\"/>\n", x + bw / 2, x + bw / 2, ylo, yhi
}' "$csv" >"$svg"
convert "$svg" "$out"
