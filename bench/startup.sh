#!/usr/bin/env bash
# Starts the viewer (and anymeal, a plain Qt recipe program, when it is
# installed) under a private Xvfb several times, interleaved, and prints the
# median time until the main window is shown and until the screen stops
# changing ("settled"), the total PSS of each program's processes once
# settled, the viewer's total PSS once the cook has opened its other windows
# (package manager, settings, tips, help and the assistant), and the ratios
# against their goals. Timing never fails the script: it exits non-zero only
# when the viewer's window never appears.
#
# The floor of the memory figures is a bare page view (webviewfloor, built
# with the benchmarks): a main window holding nothing but a Qt WebEngine
# view of the viewer's start page, started with the viewer's browser
# switches (printed by browserswitches). It runs in the same rounds and is
# measured like the others; what the viewer holds beyond it is the
# viewer's own.
#
#   bench/startup.sh [build-dir] [rounds]      (default: build, 7 rounds)
#
# With more than one round, one warm-up round of each program runs first
# and is not counted (it fills the file cache). Rounds alternate which
# program starts first, and the start-time ratio is the median of the
# ratios within each round, so a load that drifts during the run weighs on
# both programs alike. Every figure is shown with its spread (min-max).
#
# The viewer runs on a copy of the sample library in a throwaway program
# folder, with the assistant and the tips switched off at start (the
# assistant's animation never settles); the script opens both itself later.
#
# The display: $STARTUP_DISPLAY (a number) when set, otherwise the first
# free number from 90 up, clear of the low numbers people and tests use.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-7}
viewer="$build/bin/kitchenshelf"
[[ -x $viewer ]] || { echo "no viewer at $viewer" >&2; exit 1; }
anymeal=$(command -v anymeal || true)
floor="$build/bench/webviewfloor"
[[ -x $floor && -x $build/bench/browserswitches ]] || floor=
warmup=$((rounds > 1 ? 1 : 0))

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
    local n
    for n in ${STARTUP_DISPLAY:-$(seq 90 199)}; do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        # -noreset: otherwise the server resets whenever its last client
        # leaves, between two starts, and a program connecting just then
        # fails.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            [[ -e /tmp/.X11-unix/X$n ]] && { echo ":$n"; return; }
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    done
    echo "no free display for Xvfb" >&2
    exit 1
}
start_xvfb >"$work/display"
DISPLAY=$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A process and every process below it, one a line.
process_tree() {
    local pids=("$1") p kids
    while ((${#pids[@]})); do
        p=${pids[0]}; pids=("${pids[@]:1}"); echo "$p"
        kids=$(cat /proc/"$p"/task/*/children 2>/dev/null || true)
        for k in $kids; do pids+=("$k"); done
    done
}

# Total PSS in kB of a process and every process below it.
pss_of_tree() {
    local p total=0
    for p in $(process_tree "$1"); do
        local v
        v=$(awk '/^Pss:/ { print $2 }' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)
        total=$((total + ${v:-0}))
    done
    echo "$total"
}

# Where the PSS of a process tree goes: one line a process (its kind, its
# PSS split into anonymous memory, mapped files and shared memory), then
# its four largest mappings by PSS. In MB.
pss_breakdown() {
    local p kind
    for p in $(process_tree "$1"); do
        kind=$(tr '\0' '\n' <"/proc/$p/cmdline" 2>/dev/null | sed -n 's/^--type=//p;T;q')
        awk -v kind="${kind:-main}" '/^Pss:/ { t = $2 } /^Pss_Anon:/ { a = $2 } /^Pss_File:/ { f = $2 } /^Pss_Shmem:/ { s = $2 }
            END { printf "  %-10s %5.0f MB  (anonymous %.0f, files %.0f, shared memory %.0f)\n", kind, t / 1024, a / 1024, f / 1024, s / 1024 }' \
            "/proc/$p/smaps_rollup" 2>/dev/null || continue
        awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "") ? "[anonymous]" : $6 } /^Pss:/ { s[name] += $2 }
            END { for (n in s) printf "%d %s\n", s[n], n }' "/proc/$p/smaps" 2>/dev/null |
            sort -rn | awk 'NR <= 4 { printf "      %5.1f MB  %s\n", $1 / 1024, $2 }'
    done
}

# The memory in kB a process and those below it hold, each page counted
# once and in full, so that it does not move with what else runs (see
# pagesheld.cpp); "-" where that cannot be counted (not root).
held_of_tree() {
    "$build/bench/pagesheld" $(process_tree "$1") 2>/dev/null || echo -
}
[[ -x $build/bench/pagesheld ]] || held_of_tree() { echo -; }

# Ends a program and waits until its helper processes are gone too: one
# left behind would share its library pages with the next program measured
# and lower that one's PSS. A helper still there after 5 s is killed.
stop_tree() {
    local tree p left limit
    tree=$(process_tree "$1")
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    limit=$(($(now_ms) + 5000))
    while :; do
        left=
        for p in $tree; do
            # A zombie has ended; whether anyone reaps it is not ours to wait for.
            [[ -e /proc/$p && $(sed 's/.*) //; s/ .*//' "/proc/$p/stat" 2>/dev/null) != Z ]] && left+=" $p"
        done
        [[ -z $left ]] && return
        (($(now_ms) < limit)) || { kill -9 $left 2>/dev/null || true; return; }
        sleep 0.1
    done
}

# Waits until a visible window of `pid` has a title starting with `title`
# (or, with "gone", until none has); false after 20 s.
wait_window() {
    local pid=$1 title=$2 gone=${3:-} limit found
    limit=$(($(now_ms) + 20000))
    while (($(now_ms) < limit)); do
        found=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title" 2>/dev/null || true)
        if [[ -z $gone && -n $found ]] || [[ -n $gone && -z $found ]]; then return 0; fi
        sleep 0.1
    done
    return 1
}

# Opens a menu of the main window `win` the way a cook does without a
# mouse after the first click: a click on the first menu title, then keys.
menu_keys() {
    local win=$1; shift
    xdotool windowraise "$win" 2>/dev/null || true
    sleep 0.3
    xdotool mousemove --window "$win" 20 14 click 1
    sleep 0.4
    xdotool key "$@"
}

# Opens the viewer's other windows as a cook would, through its menus:
# the package manager, the settings and the tips (each closed again with
# Esc), then help and the assistant, which stay open. False when one of
# them did not come up.
open_windows() {
    local pid=$1 win ok=0
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Vuvu美食菜谱$' 2>/dev/null | awk 'NR == 1' || true)
    [[ -n $win ]] || return 1
    # 文件 > 菜谱包管理
    menu_keys "$win" Down Return
    if wait_window "$pid" '菜谱包管理'; then sleep 1; xdotool key Escape; wait_window "$pid" '菜谱包管理' gone || ok=1
    else ok=1; fi
    # 显示 > 设置 (文件, then left past 帮助 and 输出; four items down)
    menu_keys "$win" Left Left Left Down Down Down Down Return
    if wait_window "$pid" '设置'; then sleep 2; xdotool key Escape; wait_window "$pid" '设置' gone || ok=1
    else ok=1; fi
    # 帮助 > 厨房小窍门
    menu_keys "$win" Left Down Return
    if wait_window "$pid" '厨房小窍门'; then sleep 1; xdotool key Escape; wait_window "$pid" '厨房小窍门' gone || ok=1
    else ok=1; fi
    # 帮助 > 使用帮助
    menu_keys "$win" Left Return
    wait_window "$pid" '使用帮助' || ok=1
    # 帮助 > 梅林！梅林！ (the last item)
    menu_keys "$win" Left Up Return
    wait_window "$pid" 'Merlin' || ok=1
    # Pages loading in help, the assistant's first words.
    sleep 3
    return $ok
}

# Starts a program, waits for its window, then for the screen to stay the
# same for a while; prints "shown_ms settled_ms pss_kb held_kb
# windows_pss_kb windows_held_kb", a field "-" for what could not be
# measured. With `windows` as the first argument the viewer's other windows
# are opened and its memory measured again (the last two fields).
measure() {
    local windows=
    [[ $1 == windows ]] && { windows=1; shift; }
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
        echo "- - - - - -"; return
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
    local pss held windows_pss=- windows_held=-
    pss=$(pss_of_tree "$app_pid")
    held=$(held_of_tree "$app_pid")
    pss_breakdown "$app_pid" >"$work/$name.breakdown"
    if [[ -n $windows ]]; then
        if open_windows "$app_pid"; then
            windows_pss=$(pss_of_tree "$app_pid")
            windows_held=$(held_of_tree "$app_pid")
        else
            echo "$name: not every window opened; no figure after opening them" >&2
        fi
    fi
    stop_tree "$app_pid"
    app_pid=
    echo "$((shown - start)) $((settled - start)) $pss $held $windows_pss $windows_held"
}

fresh_viewer_home() {
    local home="$work/viewer"
    rm -rf "$home"; mkdir -p "$home"
    for d in data style front picture packages help; do
        [[ -d $build/bin/$d ]] && cp -r "$build/bin/$d" "$home/"
    done
    [[ -f $build/bin/Merlin.acs ]] && cp "$build/bin/Merlin.acs" "$home/"
    printf '[Agent]\r\nifstart=0\r\n\r\n[Tip]\r\nifstart=0\r\n' >"$home/cookbook.ini"
    echo "$home"
}

# A start that failed once (a busy machine) is tried again; a round keeps
# one line of each program, "-" where nothing could be measured.
run_viewer() {
    local out=$1 home try
    for try in 1 2; do
        home=$(fresh_viewer_home)
        KITCHENSHELF_HOME="$home" measure windows viewer "$viewer" >>"$out"
        [[ $(tail -n1 "$out") == "- - - - - -" ]] || return 0
        sed -i '$d' "$out"
    done
    echo "- - - - - -" >>"$out"
}

run_anymeal() {
    local out=$1 try
    for try in 1 2; do
        rm -rf "$work/anymeal-home"; mkdir -p "$work/anymeal-home"
        HOME="$work/anymeal-home" XDG_CONFIG_HOME="$work/anymeal-home/.config" \
            XDG_DATA_HOME="$work/anymeal-home/.local/share" measure anymeal "$anymeal" >>"$out"
        [[ $(tail -n1 "$out") == "- - - - - -" ]] || return 0
        sed -i '$d' "$out"
    done
    echo "- - - - - -" >>"$out"
}

# The bare page view shows the start page of a throwaway program folder
# like the viewer's, with the switches the viewer would give its browser.
run_floor() {
    local out=$1 home try
    for try in 1 2; do
        home=$(fresh_viewer_home)
        QTWEBENGINE_CHROMIUM_FLAGS="$floor_switches" measure floor "$floor" "$home/front/front.htm" >>"$out"
        [[ $(tail -n1 "$out") == "- - - - - -" ]] || return 0
        sed -i '$d' "$out"
    done
    echo "- - - - - -" >>"$out"
}
floor_switches=
[[ -z $floor ]] || floor_switches=$("$build/bench/browserswitches")

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/viewer.times"; : >"$work/anymeal.times"; : >"$work/floor.times"
for ((r = 1 - warmup; r <= rounds; r++)); do
    vout="$work/viewer.times"; aout="$work/anymeal.times"; fout="$work/floor.times"
    if ((r < 1)); then vout=/dev/null; aout=/dev/null; fout=/dev/null; label="warm-up"; else label="round $r"; fi
    # Odd rounds start the viewer first and anymeal last, even rounds the
    # other way round; the bare page view always in between.
    order=(viewer floor anymeal)
    ((r % 2 == 0)) && order=(anymeal floor viewer)
    for program in "${order[@]}"; do
        case $program in
            viewer) echo "$label: viewer" >&2; run_viewer "$vout" ;;
            floor) [[ -z $floor ]] || { echo "$label: bare page view" >&2; run_floor "$fout"; } ;;
            anymeal) [[ -z $anymeal ]] || { echo "$label: anymeal" >&2; run_anymeal "$aout"; } ;;
        esac
    done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$2" '$c != "-" && $c != "" { print $c }' "$1"; }
column_median() { column "$1" "$2" | median; }
# "min-max" of a column, optionally scaled (kB to MB).
spread() {
    column "$1" "$2" | awk -v d="${3:-1}" 'NR == 1 { lo = hi = $1 } { if ($1 < lo) lo = $1; if ($1 > hi) hi = $1 }
        END { if (NR == 0) print "-"; else printf "%.0f-%.0f\n", lo / d, hi / d }'
}
ratio_median() { median | awk '{ if ($1 == "-") print "-"; else printf "%.2f", $1 }'; }
ratio_spread() { awk 'NR == 1 { lo = hi = $1 } { if ($1 < lo) lo = $1; if ($1 > hi) hi = $1 } END { if (NR == 0) print "-"; else printf "%.2f-%.2f\n", lo, hi }'; }
mb() { [[ $1 == - ]] && echo - || awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

v_shown=$(column_median "$work/viewer.times" 1)
v_settled=$(column_median "$work/viewer.times" 2)
v_pss=$(column_median "$work/viewer.times" 3)
v_held=$(column_median "$work/viewer.times" 4)
v_wpss=$(column_median "$work/viewer.times" 5)
v_wheld=$(column_median "$work/viewer.times" 6)
echo
echo "medians of $rounds rounds$( ((warmup)) && echo ", after a warm-up round"), min-max in brackets;" \
     "load average before $load_before, after $load_after"
echo "(held: memory of the processes, each page counted once and in full, not moved by what else runs)"
row() { printf '%-8s %18s %18s %14s %14s %15s %15s\n' "$@"; }
row program shown_ms settled_ms pss_MB held_MB windows:pss windows:held
row viewer "$v_shown ($(spread "$work/viewer.times" 1))" "$v_settled ($(spread "$work/viewer.times" 2))" \
    "$(mb "$v_pss") ($(spread "$work/viewer.times" 3 1024))" "$(mb "$v_held") ($(spread "$work/viewer.times" 4 1024))" \
    "$(mb "$v_wpss") ($(spread "$work/viewer.times" 5 1024))" "$(mb "$v_wheld") ($(spread "$work/viewer.times" 6 1024))"
if [[ -n $anymeal ]]; then
    a_shown=$(column_median "$work/anymeal.times" 1)
    a_settled=$(column_median "$work/anymeal.times" 2)
    a_pss=$(column_median "$work/anymeal.times" 3)
    a_held=$(column_median "$work/anymeal.times" 4)
    row anymeal "$a_shown ($(spread "$work/anymeal.times" 1))" "$a_settled ($(spread "$work/anymeal.times" 2))" \
        "$(mb "$a_pss") ($(spread "$work/anymeal.times" 3 1024))" "$(mb "$a_held") ($(spread "$work/anymeal.times" 4 1024))" - -
fi
if [[ -n $floor ]]; then
    row webview "$(column_median "$work/floor.times" 1) ($(spread "$work/floor.times" 1))" \
        "$(column_median "$work/floor.times" 2) ($(spread "$work/floor.times" 2))" \
        "$(mb "$(column_median "$work/floor.times" 3)") ($(spread "$work/floor.times" 3 1024))" \
        "$(mb "$(column_median "$work/floor.times" 4)") ($(spread "$work/floor.times" 4 1024))" - -
    echo "(webview: a bare Qt WebEngine view of the same start page with the viewer's browser switches)"
fi

if [[ -s $work/viewer.breakdown ]]; then
    echo
    echo "the viewer's processes after start (last round), largest mappings below each:"
    cat "$work/viewer.breakdown"
fi
if [[ -n $floor && -s $work/floor.breakdown ]]; then
    echo
    echo "the bare page view's processes (last round):"
    cat "$work/floor.breakdown"
fi

verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r == "-") ? "NOT MEASURED" : (r <= g) ? "ok" : "OVER" }'; }
goal_line() { printf '%-58s %6s %6s  %-12s %s\n' "$1" "$2" "$3" "$(verdict "$2" "$3")" "${4:-}"; }
# Ratios of column `a` of each round to column `b` of the same round; the
# viewer's columns are 1-6, anymeal's 7-12, the bare page view's 13-18.
round_ratios() { paste -d' ' "$work/viewer.times" "$work/anymeal.times" "$work/floor.times" | awk -v a="$1" -v b="$2" '$a != "-" && $b != "-" && $b > 0 { printf "%.3f\n", $a / $b }'; }
[[ -s $work/anymeal.times ]] || awk '{ print "- - - - - -" }' "$work/viewer.times" >"$work/anymeal.times"
[[ -s $work/floor.times ]] || awk '{ print "- - - - - -" }' "$work/viewer.times" >"$work/floor.times"
ratio_goal() { goal_line "$1" "$(round_ratios "$2" "$3" | ratio_median)" "$4" "$(round_ratios "$2" "$3" | ratio_spread)"; }
echo
printf '%-58s %6s %6s  %-12s %s\n' "goal" ratio goal "" "spread over rounds"
ratio_goal "viewer: window shown against settled" 1 2 0.5
goal_line "viewer: total PSS after start, MB" "$(mb "$v_pss")" 120 "$(spread "$work/viewer.times" 3 1024)"
goal_line "  the same, held" "$(mb "$v_held")" 120 "$(spread "$work/viewer.times" 4 1024)"
ratio_goal "viewer: PSS with its windows opened against after start" 5 3 1.3
ratio_goal "  the same, held" 6 4 1.3
if [[ -n $anymeal ]]; then
    ratio_goal "viewer settled against anymeal settled" 2 8 1.0
    ratio_goal "viewer PSS against anymeal PSS" 3 9 2.0
    ratio_goal "  the same, held" 4 10 2.0
else
    echo "anymeal is not installed: no comparison (apt-get install anymeal)"
fi
if [[ -n $floor ]]; then
    ratio_goal "viewer PSS against a bare WebEngine view" 3 15 1.3
    ratio_goal "  the same, held" 4 16 1.3
else
    echo "no bare page view built ($build/bench/webviewfloor): no comparison with it"
fi
[[ $v_shown != - ]]
