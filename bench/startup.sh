#!/usr/bin/env bash
# Starts the viewer (and anymeal, a plain Qt recipe program, when it is
# installed) under a private Xvfb several times, interleaved, and prints the
# median time until the main window is shown and until the screen stops
# changing ("settled"), the total PSS of each program's processes once
# settled, and the ratios against their goals. Timing never fails the
# script: it exits non-zero only when the viewer's window never appears.
#
#   bench/startup.sh [build-dir] [rounds]      (default: build, 5 rounds)
#
# The viewer runs on a copy of the sample library in a throwaway program
# folder, with the assistant and the tips switched off (the assistant's
# animation never settles).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-5}
viewer="$build/bin/kitchenshelf"
[[ -x $viewer ]] || { echo "no viewer at $viewer" >&2; exit 1; }
anymeal=$(command -v anymeal || true)

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Total PSS in kB of a process and every process below it.
pss_of_tree() {
    local pids=("$1") all=() p kids total=0
    while ((${#pids[@]})); do
        p=${pids[0]}; pids=("${pids[@]:1}"); all+=("$p")
        kids=$(cat /proc/"$p"/task/*/children 2>/dev/null || true)
        for k in $kids; do pids+=("$k"); done
    done
    for p in "${all[@]}"; do
        local v
        v=$(awk '/^Pss:/ { print $2 }' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)
        total=$((total + ${v:-0}))
    done
    echo "$total"
}

# Starts a program, waits for its window, then for the screen to stay the
# same for a while; prints "shown_ms settled_ms pss_kb", or "- - -".
measure() {
    local name=$1; shift
    local start shown= settled= last= frame stable=0 limit
    start=$(now_ms)
    "$@" >"$work/$name.log" 2>&1 &
    app_pid=$!
    limit=$((start + 60000))
    while [[ -z $shown ]] && (($(now_ms) < limit)); do
        if xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; then shown=$(now_ms); break; fi
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.02
    done
    if [[ -z $shown ]]; then
        kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; app_pid=
        { echo "$name: no window appeared; its output:"; tail -n 20 "$work/$name.log"; } >&2
        echo "- - -"; return
    fi
    # Settled: eight screenshots in a row (about a second) alike; the
    # time is that of the first of them.
    while (($(now_ms) < limit)); do
        local t
        t=$(now_ms)
        frame=$(import -silent -window root rgb:- 2>/dev/null | md5sum | cut -d' ' -f1)
        if [[ $frame == "$last" ]]; then
            stable=$((stable + 1))
            ((stable >= 8)) && break
        else
            last=$frame; stable=1; settled=$t
        fi
        sleep 0.05
    done
    local pss
    pss=$(pss_of_tree "$app_pid")
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    echo "$((shown - start)) $((settled - start)) $pss"
}

fresh_viewer_home() {
    local home="$work/viewer"
    rm -rf "$home"; mkdir -p "$home"
    for d in data style front picture packages; do
        [[ -d $build/bin/$d ]] && cp -r "$build/bin/$d" "$home/"
    done
    printf '[Agent]\r\nifstart=0\r\n\r\n[Tip]\r\nifstart=0\r\n' >"$home/cookbook.ini"
    echo "$home"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/viewer.times"; : >"$work/anymeal.times"
for ((r = 1; r <= rounds; r++)); do
    home=$(fresh_viewer_home)
    echo "round $r: viewer" >&2
    KITCHENSHELF_HOME="$home" measure viewer "$viewer" >>"$work/viewer.times"
    # A start that failed once (a busy machine) is tried again.
    if [[ $(tail -n1 "$work/viewer.times") == "- - -" ]]; then
        sed -i '$d' "$work/viewer.times"
        home=$(fresh_viewer_home)
        KITCHENSHELF_HOME="$home" measure viewer "$viewer" >>"$work/viewer.times"
    fi
    if [[ -n $anymeal ]]; then
        echo "round $r: anymeal" >&2
        rm -rf "$work/anymeal-home"; mkdir -p "$work/anymeal-home"
        HOME="$work/anymeal-home" XDG_CONFIG_HOME="$work/anymeal-home/.config" \
            XDG_DATA_HOME="$work/anymeal-home/.local/share" measure anymeal "$anymeal" >>"$work/anymeal.times"
    fi
done

column_median() { awk -v c="$2" '$c != "-" { print $c }' "$1" | median; }
v_shown=$(column_median "$work/viewer.times" 1)
v_settled=$(column_median "$work/viewer.times" 2)
v_pss=$(column_median "$work/viewer.times" 3)
printf '%-8s %10s %12s %10s   (medians of %d rounds)\n' program shown_ms settled_ms pss_MB "$rounds"
mb() { [[ $1 == - ]] && echo - || awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
printf '%-8s %10s %12s %10s\n' viewer "$v_shown" "$v_settled" "$(mb "$v_pss")"
if [[ -n $anymeal ]]; then
    a_shown=$(column_median "$work/anymeal.times" 1)
    a_settled=$(column_median "$work/anymeal.times" 2)
    a_pss=$(column_median "$work/anymeal.times" 3)
    printf '%-8s %10s %12s %10s\n' anymeal "$a_shown" "$a_settled" "$(mb "$a_pss")"
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r == "-") ? "NOT MEASURED" : (r <= g) ? "ok" : "OVER" }'; }
echo
printf '%-58s %6s %6s\n' "goal" ratio goal
r=$(ratio "$v_shown" "$v_settled")
printf '%-58s %6s %6s  %s\n' "viewer: window shown against settled" "$r" 0.5 "$(verdict "$r" 0.5)"
r=$(awk -v k="$v_pss" 'BEGIN { if (k == "-") print "-"; else printf "%.0f", k / 1024 }')
printf '%-58s %6s %6s  %s\n' "viewer: total PSS after start, MB" "$r" 120 "$(verdict "$r" 120)"
if [[ -n $anymeal ]]; then
    r=$(ratio "$v_settled" "$a_settled")
    printf '%-58s %6s %6s  %s\n' "viewer settled against anymeal settled" "$r" 1.0 "$(verdict "$r" 1.0)"
    r=$(ratio "$v_pss" "$a_pss")
    printf '%-58s %6s %6s  %s\n' "viewer PSS against anymeal PSS" "$r" 2.0 "$(verdict "$r" 2.0)"
else
    echo "anymeal is not installed: no comparison (apt-get install anymeal)"
fi
[[ $v_shown != - ]]
