#!/usr/bin/env bash
# Usage: wine-prefix.sh BUILD_DIR ensure|start|stop
#   ensure: create the build's prefix once (under a lock, so parallel tests do not race)
#   start:  ensure, then keep the wineserver and the prefix's services warm
#   stop:   end every process of this prefix (and nothing else)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-env.sh" "$1"

ensure_prefix() {
    mkdir -p "$HOME"
    exec 9>"$LT_WINE_BUILD/wineprefix.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/.lt-ready" ]; then
        rm -rf "$WINEPREFIX"
        "$WINELOADER" wineboot --init </dev/null >/dev/null 2>&1
        "$WINESERVER" -w
        # Windows code sees only drive C: and the build tree as D:, never the host's root.
        rm -f "$WINEPREFIX/dosdevices/z:"
        ln -sfn "$LT_WINE_BUILD" "$WINEPREFIX/dosdevices/d:"
        # No window manager under Xvfb: Wine's virtual desktop gives windows their frames.
        "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f \
            >/dev/null 2>&1
        "$WINESERVER" -w
        touch "$WINEPREFIX/.lt-ready"
    fi
    exec 9>&-
}

case "${2:-}" in
ensure) ensure_prefix ;;
start)
    ensure_prefix
    # A persistent server makes each later start cost ~0.04 s instead of ~0.7 s. The services
    # must be started here, not by a test, or ctest would wait on their inherited output.
    "$WINESERVER" -p
    "$WINELOADER" wineboot </dev/null >/dev/null 2>&1
    ;;
stop) "$WINESERVER" -k 2>/dev/null || true ;;
*)
    echo "usage: $0 BUILD_DIR ensure|start|stop" >&2
    exit 2
    ;;
esac
