#!/usr/bin/env bash
# Screenshots of the real window under a virtual X server, kept as test
# artifacts for a person to look at (they are not compared with anything):
#
#   OUT_DIR/search.png   after a search of a small folder tree, started with
#                        Enter in the search field
#   OUT_DIR/tooltip.png  the pointer resting on a path the list cuts: its tooltip
#   OUT_DIR/focus.png    the keyboard focus on the Search button (Tab, Tab
#                        from the search field)
#   OUT_DIR/about.png    the About box over the window
#   OUT_DIR/extract.png  after opening a sample index.dat from the command line
#   OUT_DIR/records.png  the same file's Records tab with its timeline
#   OUT_DIR/records-filtered.png  the Records tab filtered by a typed text
#
# Usage: tests/e2e/screenshot.sh BUILD_DIR OUT_DIR
# Needs: xvfb (xvfb-run), xauth, xdotool, imagemagick (import).
#
# The program is copied into a scratch folder first, so its settings file
# and log are written there and earlier runs do not move the window.
set -euo pipefail

if [[ "${1:-}" == "--inside-x" ]]; then
    shift
    inside_x=1
else
    inside_x=0
fi

if [[ $# -ne 2 ]]; then
    echo "Usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
mkdir -p "$2"
out_dir=$(cd "$2" && pwd)

if [[ $inside_x -eq 0 ]]; then
    for tool in xvfb-run xauth xdotool import; do
        if ! command -v "$tool" >/dev/null; then
            echo "Error: $tool is missing (apt-get install xvfb xauth xdotool imagemagick)" >&2
            exit 1
        fi
    done
    if [[ ! -x "$build_dir/src/gui/tessaly" ]]; then
        echo "Error: $build_dir/src/gui/tessaly is not built" >&2
        exit 1
    fi
    # xvfb-run -a takes the first display free when it looks, so two runs at
    # once (two build folders) may pick the same one; starting the look at a
    # number of this process's own keeps them apart. Should another server
    # still take the display between the look and the start, the program
    # cannot connect (the inside run then exits 75): try again elsewhere.
    for attempt in 0 1 2; do
        status=0
        xvfb-run -a -n $((100 + ($$ + attempt * 277) % 800)) -s "-screen 0 1024x768x24 -dpi 96" \
            "$0" --inside-x "$build_dir" "$out_dir" || status=$?
        [[ $status -eq 75 ]] || exit "$status"
        echo "The program could not connect to its X display; trying another" >&2
    done
    exit 1
fi

# ------------------------------------------------------------ inside Xvfb

work=$(mktemp -d)
app_pid=""
cleanup() {
    if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_AUTO_SCREEN_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# Draw the screen's background so the window's edges show in the picture.
xsetroot_grey() { command -v xsetroot >/dev/null && xsetroot -solid '#5a6b7d' || true; }
xsetroot_grey

# A sample index.dat: the project's sample writer when it was built, else a
# few entries written by hand.
write_sample() {
    local target=$1
    mkdir -p "$(dirname "$target")"
    if [[ -x "$build_dir/tests/tessaly-sample" ]]; then
        "$build_dir/tests/tessaly-sample" "$target" >/dev/null
    else
        {
            printf 'Client UrlCache MMF Ver 5.2\0\0\0\0'
            local url
            for url in http://www.example.com/ https://news.example.org/today \
                       "Visited: alice@http://www.example.com/index.html" \
                       "Cookie:alice@example.com/" ftp://files.example.net/pub/readme.txt \
                       mailto:someone@example.com; do
                printf '%s' "$url"
                head -c $((150 - ${#url})) /dev/zero
            done
        } >"$target"
    fi
}

# The program, alone in its own folder.
mkdir -p "$work/app"
cp "$build_dir/src/gui/tessaly" "$work/app/tessaly"
[[ -f "$build_dir/src/gui/help.html" ]] && cp "$build_dir/src/gui/help.html" "$work/app/"

# Windows of the program that are showing, one id per line.
visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; }

window_width() {
    xdotool getwindowgeometry --shell "$1" 2>/dev/null | sed -n 's/^WIDTH=//p'
}

# The main window: the widest window of the program showing.
main_window() {
    local id w best="" best_w=0
    for id in $(visible_windows); do
        w=$(window_width "$id")
        if [[ -n "$w" && "$w" -gt "$best_w" && "$w" -ge 500 ]]; then
            best=$id
            best_w=$w
        fi
    done
    echo "$best"
}

# Answers every message box with Return until the main window shows, at
# least ${1:-0} boxes were answered and no box is left, or gives up after
# about 90 seconds (a loaded machine is slow to start and to read). (A file
# named on the command line is read once the window shows: its count comes
# after.)
answer_boxes_until_main_window() {
    local i id w boxes main seen=" "
    for ((i = 0; i < 450; ++i)); do
        boxes=0
        for id in $(visible_windows); do
            w=$(window_width "$id")
            if [[ -n "$w" && "$w" -lt 500 ]]; then
                boxes=1
                # A box still showing at the next look is the same box, not
                # another one: count each window once.
                [[ "$seen" == *" $id "* ]] || seen="$seen$id "
                xdotool windowfocus --sync "$id" 2>/dev/null || true
                xdotool key --window "$id" Return 2>/dev/null || true
                sleep 0.3
            fi
        done
        main=$(main_window)
        if [[ -n "$main" && $boxes -eq 0 && $(wc -w <<<"$seen") -ge ${1:-0} ]]; then
            echo "$main"
            return 0
        fi
        sleep 0.2
    done
    echo "Error: the main window did not show (boxes answered: $(wc -w <<<"$seen")); its windows:" >&2
    for id in $(visible_windows); do
        echo "  $(xdotool getwindowname "$id" 2>/dev/null) $(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s '\n ' ' ')" >&2
    done
    echo "The program printed:" >&2
    cat "$work/app.out" >&2 2>/dev/null || true
    if grep -q "could not connect to display" "$work/app.out" 2>/dev/null; then exit 75; fi
    return 1
}

start_app() {
    (cd "$work/app" && exec ./tessaly "$@") >"$work/app.out" 2>&1 &
    app_pid=$!
}

stop_app() {
    if [[ -n "$app_pid" ]]; then
        xdotool key --window "$1" ctrl+q 2>/dev/null || true
        for _ in $(seq 1 25); do
            kill -0 "$app_pid" 2>/dev/null || break
            sleep 0.2
        done
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        app_pid=""
    fi
}

# Clicks a point given in pixels from the top-left of the window's client
# area (below the menu bar, whose height is the window's height less the
# client height of a window at its design size, 348 pixels at 96 dpi).
click_in_client() {
    local win=$1 x=$2 y=$3 height menu
    height=$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^HEIGHT=//p')
    menu=$((height - 348))
    ((menu < 0)) && menu=0
    xdotool mousemove --window "$win" "$x" $((menu + y)) click 1
    sleep 0.3
}

# Waits up to about 5 seconds for the window's title to end with $2 (the
# title names the tab shown: "Tessaly [ Records ]"); false if it does not.
title_ends_with() {
    local i
    for ((i = 0; i < 25; ++i)); do
        [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == *"$2" ]] && return 0
        sleep 0.2
    done
    return 1
}

# Clicks a tab's caption until the title names that tab (a click lost on a
# loaded machine, or a window laid out otherwise, would leave another tab in
# front and the picture would show what its name does not say).
show_tab() {
    local win=$1 x=$2 tag=$3 attempt
    for attempt in 1 2 3; do
        click_in_client "$win" "$x" 23
        if title_ends_with "$win" "[ $tag ]"; then
            # The pointer off the tabs, so none shows its hover colours.
            local height
            height=$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^HEIGHT=//p')
            xdotool mousemove --window "$win" 600 $((height - 348 + 15))
            sleep 0.3
            return 0
        fi
    done
    echo "Warning: the $tag tab did not come to the front; the window's title: $(xdotool getwindowname "$win")" >&2
    return 1
}

# --- 1. Search: a small tree with a few index.dat files.
tree="$work/evidence"
write_sample "$tree/Users/alice/AppData/Local/Microsoft/Windows/History/History.IE5/index.dat"
write_sample "$tree/Users/alice/AppData/Roaming/Microsoft/Windows/Cookies/index.dat"
write_sample "$tree/Users/bob/Local Settings/Temporary Internet Files/Content.IE5/index.dat"
printf 'not an index file' >"$tree/Users/bob/notes.txt"
printf 'short' >"$tree/Users/bob/oldindex.dat"

start_app
win=$(answer_boxes_until_main_window)
sleep 0.5
# Alt+S puts the cursor in the search field (a key the window's shortcuts
# take only when typed, not sent to the window).
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key alt+s
sleep 0.3
xdotool key --window "$win" ctrl+a
xdotool type --delay 2 "$tree"
xdotool key --window "$win" Return
sleep 1.5
# Move onto the window's background so that the button is shown at rest.
height=$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^HEIGHT=//p')
xdotool mousemove --window "$win" 600 $((height - 348 + 15))
sleep 0.3
import -window root "$out_dir/search.png"

# --- 1b. The pointer rests on the third row's location, which the list
# cuts: the tooltip gives the whole path.
xdotool mousemove --window "$win" 400 $((height - 348 + 96))
sleep 1.8
import -window root "$out_dir/tooltip.png"

# --- 1c. From the search field, Tab twice reaches the Search button, which
# draws its focus frame.
xdotool mousemove --window "$win" 600 $((height - 348 + 15))
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key alt+s
sleep 0.3
xdotool key --window "$win" Tab Tab
sleep 0.4
import -window root "$out_dir/focus.png"

# --- 2. The About box over the window.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" alt+h
sleep 0.4
xdotool key Up Return
sleep 1
import -window root "$out_dir/about.png"
for id in $(visible_windows); do
    w=$(window_width "$id")
    if [[ -n "$w" && "$w" -lt 500 ]]; then xdotool key --window "$id" Escape 2>/dev/null || true; fi
done
stop_app "$win"

# --- 3. Extraction: a sample file named on the command line.
sample="$work/sample/index.dat"
write_sample "$sample"
start_app "$sample"
win=$(answer_boxes_until_main_window 2)  # the warning, then the count
sleep 1
import -window root "$out_dir/extract.png"

# --- 4. The Records tab (the third; the tabs are as wide as "Records
# (1,000,000)" needs, about 170 pixels each here), then a filter typed in the
# box at the tab's top, which Ctrl+F puts the cursor in.
# On a loaded machine a click can be lost, or a key meant for a box reach
# the window: then the Records pictures are left out rather than taken of
# another tab.
pictures="search.png tooltip.png focus.png about.png extract.png"
if show_tab "$win" 436 Records; then
    import -window root "$out_dir/records.png"
    xdotool key --window "$win" ctrl+f
    xdotool type --delay 20 "visited"
    sleep 0.8
    import -window root "$out_dir/records-filtered.png"
    pictures="$pictures records.png records-filtered.png"
fi
stop_app "$win"

echo "Screenshots written to $out_dir: $pictures"
