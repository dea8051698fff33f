# Shared by the tray's end-to-end scripts (sourced, not run): a bounded run,
# the build's programs, a virtual X server, the simulated adaptor and the
# tray host trayer, and the steps on the tray icon. The sourcing script sets
# `name` (for messages), `args` (its own arguments), `build`, `out` and `screen`
# (Xvfb's WxH) first.

# The whole run is bounded: the script runs again under timeout.
if [ -z "${E2E_WATCHED:-}" ]; then
    export E2E_WATCHED=1
    exec timeout --kill-after=5 "${E2E_TIMEOUT:-90}" bash "$0" "${args[@]}"
fi

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$e2e_here")

find_program() {
    for candidate in "$build/$1" "$build/bin/$(basename "$1")"; do
        [ -x "$candidate" ] && { echo "$candidate"; return; }
    done
    echo "$name: $(basename "$1") not found under $build" >&2
    exit 2
}

need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
    done
}

work=$(mktemp -d /tmp/velto-e2e-XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "$name: $*"; }
fail() {
    # What the screen showed, for the one who reads the failure.
    [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$out/failure.png" 2>/dev/null || true
    echo "$name: FAILED: $*" >&2
    for log in "$work"/*.log; do echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; done
    exit 1
}
# wait_for SECONDS DESCRIPTION COMMAND...: polls every 0.2 s.
wait_for() {
    local seconds=$1 what=$2; shift 2
    local deadline=$(( $(date +%s) + seconds ))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "timed out waiting for $what"
        sleep 0.2
    done
}

# The X server picks a free display itself and writes its number when ready.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 10 "the X server" grep -q '[0-9]' "$work/display"
    export DISPLAY=:$(tr -dc '0-9' <"$work/display")
    wait_for 10 "the X server to answer" xwininfo -root
    step "Xvfb on $DISPLAY"
}

# The simulated adaptor with SCENARIO on a private registry, and a private
# home folder whose preferred networks file is PREFS.
start_sim() {
    local scenario=$1 prefs=$2
    export VELTO_REGISTRY=$work/registry HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
    mkdir -p "$HOME"
    mkdir -m 700 "$VELTO_REGISTRY"  # the suite uses only a private folder
    cp "$prefs" "$HOME/.veltoPrefs"
    "$simd" --registry "$VELTO_REGISTRY" --scenario "$scenario" >"$work/simd.log" 2>&1 &
    pids+=($!)
    wait_for 10 "velto-simd" "$simctl" ping
}

start_trayer() {
    trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
           --transparent false --tint 0xf0f0f0 --expand true >"$work/trayer.log" 2>&1 &
    pids+=($!)
}

# The icon is in the tray when the strip holds the blue of the signal bars
# (a network is in range, so at least one bar is lit).
tray_shows_icon() {
    import -display "$DISPLAY" -window root -crop "${screen%x*}x32+0+0" "$work/strip.png" 2>/dev/null &&
        [ "$(convert "$work/strip.png" -fill black +opaque '#2f8ae0' -fill white -opaque '#2f8ae0' \
                -format '%[fx:mean>0?1:0]' info:)" = 1 ]
}

# Clicks the tray icon, found by its blue pixels. Two clicks closer than the
# double-click interval would be one double click: the second one waits.
e2e_last_click=0
click_icon() {
    local x y now
    now=$(date +%s%3N)
    if [ $((now - e2e_last_click)) -lt 600 ]; then
        sleep "0.$(printf '%03d' $((600 - (now - e2e_last_click))))"
    fi
    e2e_last_click=$(date +%s%3N)
    read -r x y < <(convert "$work/strip.png" -fill black +opaque '#2f8ae0' -fill white -opaque '#2f8ae0' \
                      -trim -format '%[fx:page.x+w/2] %[fx:page.y+h/2]' info: | awk '{printf "%d %d\n", $1, $2}')
    xdotool mousemove "$x" "$y" click 1
}
