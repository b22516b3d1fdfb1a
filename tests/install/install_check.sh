#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout a desktop
# expects: the program, a valid desktop entry, the icons and the resources;
# then starts the installed program on an image and waits for its window.
# usage: install_check.sh <build folder>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/vitrine" ] || fail "bin/vitrine missing"
entry="$prefix/share/applications/vitrine.desktop"
[ -f "$entry" ] || fail "desktop entry missing"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
# The installed path itself, so that the desktop starts it without PATH.
grep -qx "Exec=$prefix/bin/vitrine %U" "$entry" || { grep Exec "$entry" >&2; fail "Exec line"; }
grep -qx "TryExec=$prefix/bin/vitrine" "$entry" || fail "TryExec line"
grep -qx "$entry" "$build/install_manifest.txt" || fail "desktop entry not in the install manifest"
meta="$prefix/share/metainfo/vitrine.metainfo.xml"
[ -f "$meta" ] || fail "metainfo missing"
if command -v appstreamcli >/dev/null; then
  # The component id is the desktop id, "vitrine", not a reverse domain name.
  appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$meta" >/dev/null \
    || { appstreamcli validate --no-net "$meta" >&2; fail "metainfo does not validate"; }
fi
man="$prefix/share/man/man1/vitrine.1"
[ -f "$man" ] || fail "manual page missing"
grep -q 'version' "$man" || fail "manual page lacks the options"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$man" 2>/dev/null | grep -q 'show the version and exit' || fail "manual page does not render"
fi
grep -q '^MimeType=.*image/jpeg;' "$entry" || fail "MimeType line lacks image/jpeg"
for s in 16 32 48 128 256; do
  [ -f "$prefix/share/icons/hicolor/${s}x${s}/apps/vitrine.png" ] || fail "icon ${s}x${s} missing"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/vitrine.svg" ] || fail "scalable icon missing"
res="$prefix/share/vitrine/resources"
[ -f "$res/strings/en.json" ] || fail "string table missing"
[ -f "$res/document-types.json" ] || fail "document types missing"
ls "$res/images/"*.png >/dev/null 2>&1 || fail "named images missing"

# The installed program on an image, with its own settings and runtime folders.
mkdir -p "$tmp/run" "$tmp/config" "$tmp/data" "$tmp/cache"
chmod 700 "$tmp/run"
QT_QPA_PLATFORM=offscreen "$build/make_samples" "$tmp/samples" 1 >/dev/null
image=$(ls "$tmp/samples"/*.jpg | head -n 1)
cp "$image" "$tmp/shown image.jpg"

# Started by the desktop through its entry, with a PATH that does not hold
# the prefix.
if command -v gtk-launch >/dev/null; then
  cp "$image" "$tmp/launched.jpg"
  env PATH=/usr/bin:/bin XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$tmp/data" \
    XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" QT_QPA_PLATFORM=xcb \
    gtk-launch vitrine "$tmp/launched.jpg" >"$tmp/launch.log" 2>&1 || { cat "$tmp/launch.log" >&2; fail "gtk-launch failed"; }
  shown=
  for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q 'launched.jpg'; then shown=1; break; fi
    sleep 0.1
  done
  launched=$(pgrep -f "^$prefix/bin/vitrine .*launched.jpg" || true)
  [ -n "$shown" ] || { cat "$tmp/launch.log" >&2; fail "gtk-launch vitrine showed no window"; }
  [ -n "$launched" ] && kill -TERM $launched
  for _ in $(seq 1 100); do
    pgrep -f "^$prefix/bin/vitrine .*launched.jpg" >/dev/null || break
    sleep 0.1
  done
  echo "gtk-launch starts the installed program without PATH"
else
  echo "gtk-launch not found: the desktop launch is not tried"
fi

# Started on files it cannot show (with Qt's own -platform option): a line per
# file on stderr, the window on the start screen, a clean exit.
printf 'not an image\n' >"$tmp/notes.txt"
XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
  XDG_CACHE_HOME="$tmp/cache" \
  "$prefix/bin/vitrine" -platform xcb "$tmp/missing.jpg" "$tmp/notes.txt" >"$tmp/refused.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Vitrine"' && break
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/refused.log" >&2; fail "program ended on refused files"; }
  sleep 0.1
done
grep -qx "vitrine: cannot open $tmp/missing.jpg: no such file" "$tmp/refused.log" \
  || { cat "$tmp/refused.log" >&2; fail "no line for the missing file"; }
grep -qx "vitrine: cannot open $tmp/notes.txt: not a supported image" "$tmp/refused.log" \
  || { cat "$tmp/refused.log" >&2; fail "no line for the unsupported file"; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after refused files"
echo "refused files are reported"
XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
  XDG_CACHE_HOME="$tmp/cache" QT_QPA_PLATFORM=xcb \
  "$prefix/bin/vitrine" "$tmp/shown image.jpg" >"$tmp/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q 'shown image.jpg'; then
    kill -0 "$pid" 2>/dev/null || fail "program ended"
    echo "installed program shows its window"
    # Ended by the session (SIGTERM), it quits as its Quit command does: a
    # clean exit, with the window frame written to its settings.
    kill -TERM "$pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "program still running 10 s after SIGTERM"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || { cat "$tmp/out.log" >&2; fail "exit status $status after SIGTERM"; }
    grep -q '"MainWindowFrame"' "$tmp/config/vitrine/vitrine.json" 2>/dev/null \
      || fail "settings not written at SIGTERM"
    echo "installed program quits cleanly on SIGTERM"

    # Uninstall: nothing of ours is left in the prefix (the desktop's own
    # caches may stay, without us), the settings are kept and it says so.
    cmake --build "$build" --target uninstall >"$tmp/uninstall.log" 2>&1 \
      || { cat "$tmp/uninstall.log" >&2; fail "uninstall failed"; }
    grep -q 'settings' "$tmp/uninstall.log" || fail "uninstall does not mention the settings"
    left=$(find "$prefix" -type f ! -name mimeinfo.cache ! -name icon-theme.cache)
    [ -z "$left" ] || { echo "$left" >&2; fail "uninstall left files"; }
    if [ -f "$prefix/share/applications/mimeinfo.cache" ] && grep -q vitrine "$prefix/share/applications/mimeinfo.cache"; then
      fail "the desktop cache still lists the program"
    fi
    [ ! -d "$prefix/share/vitrine" ] || fail "share/vitrine left"
    [ -f "$tmp/config/vitrine/vitrine.json" ] || fail "uninstall removed the settings"
    echo "uninstall removes every installed file and keeps the settings"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/out.log" >&2; fail "program ended before showing a window"; }
  sleep 0.1
done
cat "$tmp/out.log" >&2
fail "no window titled with the image after 10 s"
