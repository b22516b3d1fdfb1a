#!/usr/bin/env bash
# Under a Wayland compositor (weston, headless, GL renderer) the program's
# window is opaque: shown over a magenta desktop, no magenta shows inside it
# (not around the image, not through the toolbar or the information line).
# Exit 77 (skipped) when weston, its screenshot client or python3 is missing,
# or weston cannot start here.
# usage: wayland_check.sh <build folder>
set -euo pipefail
build=$1
for tool in weston weston-screenshooter python3; do
  command -v "$tool" >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
tmp=$(mktemp -d)
# The clean-up never changes the verdict: the programs are ended and waited
# for before their folder goes (a file still being written would make rm fail).
trap 'for p in ${vpid:-} ${wpid:-}; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$tmp" 2>/dev/null || true' EXIT
chmod 700 "$tmp"
cat >"$tmp/weston.ini" <<'INI'
[core]
shell=desktop-shell.so
[shell]
background-color=0xffff00ff
panel-position=none
INI
XDG_RUNTIME_DIR="$tmp" weston --backend=headless-backend.so --use-gl --config="$tmp/weston.ini" \
  --socket=wl-check --width=1280 --height=900 --debug >"$tmp/weston.log" 2>&1 &
wpid=$!
for _ in $(seq 1 50); do
  [ -S "$tmp/wl-check" ] && break
  kill -0 "$wpid" 2>/dev/null || { echo "weston cannot start here: skipped"; exit 77; }
  sleep 0.1
done
[ -S "$tmp/wl-check" ] || { echo "weston gave no socket: skipped"; exit 77; }

# A wide grey picture, so that the window shows much around it.
python3 - "$tmp/grey.bmp" <<'PY'
import struct, sys
w, h = 400, 100
row = bytes([128, 128, 128]) * w
pad = (4 - len(row) % 4) % 4
data = (row + b"\0" * pad) * h
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + data)
PY

mkdir -p "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/shots"
XDG_RUNTIME_DIR="$tmp" WAYLAND_DISPLAY=wl-check QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$tmp/config" \
  XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" "$build/vitrine" "$tmp/grey.bmp" >"$tmp/vitrine.log" 2>&1 &
vpid=$!
# The check of one screenshot: exit 0 when the window is there and opaque.
cat >"$tmp/check.py" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
assert depth == 8 and interlace == 0 and colour in (2, 6), (depth, colour, interlace)
bpp = 3 if colour == 2 else 4
raw, stride = zlib.decompress(idat), w * bpp
rows, prev, i = [], bytearray(stride), 0
for _ in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
    i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b, c = prev[x], prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
px = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])
inside = [(x, y) for y in range(h) for x in range(w) if px(x, y) != (255, 0, 255)]
if not inside:
    sys.exit("FAIL: no window in the screenshot")
x0, x1 = min(p[0] for p in inside) + 4, max(p[0] for p in inside) - 4
y0, y1 = min(p[1] for p in inside) + 4, max(p[1] for p in inside) - 4
if (x1 - x0) < 300 or (y1 - y0) < 200:
    sys.exit("FAIL: the window is too small in the screenshot: %dx%d" % (x1 - x0, y1 - y0))
tinted = [(x, y) for y in range(y0, y1) for x in range(x0, x1)
          if (lambda r, g, b: r - g > 24 and b - g > 24 and abs(r - b) < 60)(*px(x, y))]
if tinted:
    x, y = tinted[0]
    sys.exit("FAIL: %d pixels of the window show the desktop's magenta, first at %d,%d %s"
             % (len(tinted), x, y, px(x, y)))
print("the window is opaque under weston (%dx%d checked)" % (x1 - x0, y1 - y0))
PY

# On a loaded machine the window may take a while to come up: a few
# screenshots, the first that shows the window whole decides.
verdict=""
for attempt in 1 2 3 4 5; do
  sleep $((attempt == 1 ? 6 : 3))
  kill -0 "$vpid" 2>/dev/null || { cat "$tmp/vitrine.log" >&2; echo "FAIL: the program ended under weston" >&2; exit 1; }
  rm -f "$tmp/shots"/*.png
  (cd "$tmp/shots" && XDG_RUNTIME_DIR="$tmp" WAYLAND_DISPLAY=wl-check timeout 20 weston-screenshooter) \
    || { echo "weston-screenshooter failed: skipped"; exit 77; }
  shot=$(ls "$tmp/shots"/*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] || { echo "no screenshot: skipped"; exit 77; }
  [ -n "${VITRINE_SCREENSHOT_DIR:-}" ] && mkdir -p "$VITRINE_SCREENSHOT_DIR" && cp "$shot" "$VITRINE_SCREENSHOT_DIR/wayland-window.png"
  if verdict=$(python3 "$tmp/check.py" "$shot" 2>&1); then
    echo "$verdict"
    exit 0
  fi
done
echo "$verdict" >&2
exit 1
