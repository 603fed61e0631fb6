#!/usr/bin/env bash
# Draws every window, dialog and message of the desktop program on the
# sample folder into out/screenshots/ui/ (the uishots tool, offscreen) and
# refreshes the manual's pictures from them; then runs the program under Xvfb
# and takes screenshots of the main window and the multi-select browser into
# out/screenshots/ (ImageMagick's import), and draws the four editing pages
# there, filled, in English and German, into out/screenshots/pages. Pointer clicks are sent through
# the X test extension from a few lines of Python (ctypes, no extra package).
#   bash scripts/screenshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/lumidesk"
if [ ! -x "$program" ]; then
  echo "screenshots: $program not found; build first" >&2
  exit 1
fi
if [ ! -f "$build/Setting/ORVEL_T-Q9.dat" ]; then
  echo "screenshots: $build/Setting/ORVEL_T-Q9.dat missing (build the setting_data target); colours will be off" >&2
fi
first="$(ls samples/*.qrf 2>/dev/null | head -n 1 || true)"
if [ -z "$first" ]; then
  echo "screenshots: no samples; run scripts/make-samples.sh first" >&2
  exit 1
fi
out=out/screenshots
mkdir -p "$out"

# The windows, dialogs and messages drawn by the program's own classes
# (offscreen): both modes with a filled Selection, each dialog, a running
# batch and its closing question, the manual. The manual's pictures in
# resources/Manual/images are refreshed from them.
if [ -x "$build/uishots" ]; then
  QT_QPA_PLATFORM=offscreen "$build/uishots" "$build" samples "$out/ui"
  mkdir -p resources/Manual/images
  for name in main-empty main-single main-multiple main-running output-parameters preferences-1 \
              preferences-2 preferences-3 preferences-4 restore-to-preview about message-1 \
              favorite-register favorite-apply; do
    [ -f "$out/ui/$name.png" ] || continue
    # The window pictures are kept small: 80 % and 256 colours.
    if [[ "$name" == main-* ]] && command -v convert >/dev/null; then
      convert "$out/ui/$name.png" -resize 80% -colors 256 "PNG8:resources/Manual/images/$name.png"
    else
      cp "$out/ui/$name.png" resources/Manual/images/
    fi
  done
else
  echo "screenshots: $build/uishots not found; the dialogs are not drawn" >&2
fi
tmp="$(mktemp -d)"
display=":$(( (RANDOM % 400) + 200 ))"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1.5

click() {   # click X Y
  DISPLAY="$display" python3 - "$1" "$2" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(dpy, -1, int(sys.argv[1]), int(sys.argv[2]), 0)
x11.XFlush(dpy)
time.sleep(0.2)
xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
x11.XFlush(dpy)
time.sleep(0.1)
xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)
x11.XFlush(dpy)
x11.XCloseDisplay(dpy)
PY
}

keys() {   # keys KEYSYM... : pressed in order, released in reverse (a chord)
  DISPLAY="$display" python3 - "$@" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
dpy = ctypes.c_void_p(x11.XOpenDisplay(None))
codes = [x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(k.encode())) for k in sys.argv[1:]]
for c in codes:
    xtst.XTestFakeKeyEvent(dpy, c, 1, 0)
    x11.XFlush(dpy)
    time.sleep(0.05)
for c in reversed(codes):
    xtst.XTestFakeKeyEvent(dpy, c, 0, 0)
    x11.XFlush(dpy)
    time.sleep(0.05)
x11.XCloseDisplay(dpy)
PY
}

shot() {   # shot NAME
  DISPLAY="$display" import -window root "$out/$1.png"
  echo "screenshots: $out/$1.png"
}

# A session of its own so that a running desktop instance is not asked to
# come forward instead.
export XDG_RUNTIME_DIR="$tmp"
chmod 700 "$tmp"
# The four editing pages filled for the first sample, in English and German,
# drawn on the X server (out/screenshots/pages).
if [ -x "$build/uishots" ]; then
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/uishots" "$build" samples "$out/pages" --pages
fi
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" "$(realpath "$first")" >/dev/null 2>&1 &
app_pid=$!
sleep 1.0
shot splash
sleep 4
# Click away the language message if one is shown, then let thumbnails load.
shot main-window
# The first thumbnail of the folder list opens the image in the preview.
click 60 120
sleep 4
shot preview-fit
# Ctrl+0: zoom 100 %.
keys Control_L 0
sleep 2
shot preview-100
# Escape must leave the window open.
keys Escape
sleep 0.5
# "Select Multiple" is the folder panel's second button.
click 60 68
sleep 3
shot multi-select
# Select a few cells with a rubber band and switch to large cells.
click 240 140
sleep 1
shot multi-select-selected
