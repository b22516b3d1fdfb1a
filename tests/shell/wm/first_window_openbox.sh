#!/usr/bin/env bash
# The first window under a real window manager: on a screen 1000 pixels high
# with openbox, the whole window, title bar and borders included, lies on the
# screen. Runs its own X server so that the screen size is known; skipped
# (exit 77) when Xvfb or openbox is not installed.
# usage: first_window_openbox.sh <build folder>
set -euo pipefail
build=$1
command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xprop >/dev/null \
  || { echo "SKIP: Xvfb, openbox or xprop missing"; exit 77; }
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp" 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A free display number.
display=
for n in $(seq 71 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 1 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
XDG_CONFIG_HOME="$tmp/config" openbox >"$tmp/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

QT_QPA_PLATFORM=offscreen "$build/make_samples" "$tmp/samples" 1 >/dev/null
image=$(ls "$tmp/samples"/*.jpg | head -n 1)
cp "$image" "$tmp/first.jpg"
XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
  XDG_CACHE_HOME="$tmp/cache" QT_QPA_PLATFORM=xcb "$build/vitrine" "$tmp/first.jpg" >"$tmp/out.log" 2>&1 &
pids+=($!)

window=
for _ in $(seq 1 100); do
  window=$(xwininfo -root -tree 2>/dev/null | grep 'first.jpg' | awk '{print $1}' | head -n 1 || true)
  if [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then break; fi
  sleep 0.1
done
[ -n "$window" ] || { cat "$tmp/out.log" >&2; fail "no window titled with the image"; }
sleep 1.5   # the program fits its frame once the decoration is known
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r left right top bottom <<<"$extents"
info=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
w=$(awk '/Width:/{print $2}' <<<"$info")
h=$(awk '/Height:/{print $2}' <<<"$info")
echo "window ${w}x${h} at $x,$y; frame extents left $left right $right top $top bottom $bottom"
if [ -n "${VITRINE_SCREENSHOT_DIR:-}" ] && command -v import >/dev/null; then
  mkdir -p "$VITRINE_SCREENSHOT_DIR"
  import -window root "$VITRINE_SCREENSHOT_DIR/first-window-openbox.png" || true
fi
[ "$top" -gt 0 ] || fail "openbox reported no title bar"
[ $((y - top)) -ge 0 ] || fail "the title bar starts above the screen (y $y, title bar $top)"
[ $((x - left)) -ge 0 ] || fail "the frame starts left of the screen"
[ $((y + h + bottom)) -le 1000 ] || fail "the frame ends below the screen"
[ $((x + w + right)) -le 1600 ] || fail "the frame ends right of the screen"
echo "the first window lies on the screen with its title bar"
exit 0
