#!/usr/bin/env bash
# The Windows installer as a painter meets it, under Wine in Xvfb with openbox, driven with xdotool and
# photographed (ImageMagick): an install through the installer's own window into a fresh Wine (a
# Japanese Windows): the licence on its first page, the folder, the finish page that starts the
# program; the program from Program Files, a stroke painted, undone and redone, its undo steps and a
# recovery copy in the user's local application data folder when the program's folder may not be
# written (as Windows' Program Files), saved through the file dialog (its title) under a Japanese name
# in a Japanese folder and opened again, the save question on close, a painting opened through the
# registered .mb type (wine start), a second program with its own undo folder, the lock-key panes, the
# information dialog and the About box; then a silent uninstall that leaves the painter's files.
#
#   bash scripts/check-windows-installer.sh build-windows/nurimoko/nurimoko-setup-<version>.exe
#
# Environment: DISPLAY_NUMBER (default 92), SHOTS (screenshot folder; default a temporary one, kept).
# Exits 1 when a check fails.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
setup=$(realpath "${1:?the installer}")
display_number=${DISPLAY_NUMBER:-92}
for tool in Xvfb openbox xdotool xprop xwininfo xclip import convert chattr; do
    command -v "$tool" > /dev/null || { echo "missing: $tool"; exit 2; }
done

work=$(mktemp -d /tmp/check-windows-installer.XXXXXX)
shots=${SHOTS:-$work/shots}
mkdir -p "$shots"
# A Windows of its own, new for every run.
wine_prefix=$work/wine
. "$here/scripts/wine-env.sh"
export DISPLAY=:$display_number
width=1600
height=900
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
install_dir="$WINEPREFIX/drive_c/Program Files/ヌリモコ"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ヌリモコ"
program='C:\Program Files\ヌリモコ\nurimoko.exe'
paintings=$user_dir/Documents/絵
mkdir -p "$paintings"

xvfb_pid= openbox_pid= app_pid=
cleanup() {
    chattr -i "$install_dir" 2> /dev/null
    "$wineserver" -k 2> /dev/null
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 ${width}x${height}x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.1; done
openbox > "$work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 1

failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "PASS  $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}
note() { echo "      $*"; }
wait_for() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
shot() { import -window root "$shots/$1.png"; echo "$shots/$1.png"; }
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
is_white() { [ "$(pixel "$1" "$2" "$3")" = "255,255,255" ]; }
alive() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2> /dev/null; }
gone() { ! alive; }
painted() { alive && ! is_white "$@"; }
windows_name() { local p=${1#"$WINEPREFIX/drive_c"}; [ "$p" != "$1" ] && printf 'C:%s' "${p//\//\\}" || printf 'Z:%s' "${1//\//\\}"; }
main_window() { xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1; }
# A visible window of the given name other than the main window and the tool windows (a question or a
# dialog).
other_window() {
    for w in $(xdotool search --onlyvisible --name "$1" 2> /dev/null); do
        [ "$w" = "${main:-0}" ] && continue
        case $(xdotool getwindowname "$w" 2> /dev/null) in 道具箱 | キャンバス) continue ;; esac
        echo "$w"
        return 0
    done
    return 1
}
# The program's windows (xdotool finds them by the executable's name as their class).
program_windows() { xdotool search --onlyvisible --class nurimoko.exe 2> /dev/null | sort; }
# A main window of the program (not a tool window) that was not there before the last start.
new_main() {
    local w
    for w in $(program_windows); do
        grep -qx "$w" <<< "$before" && continue
        case $(xdotool getwindowname "$w" 2> /dev/null) in 道具箱 | キャンバス | '') ;; *) echo "$w"; return 0 ;; esac
    done
    return 1
}
start() { # the program and its arguments, through Wine
    before=$(program_windows)
    (cd "$work" && exec "$wine" "$@" > "$work/program.log" 2>&1) &
    app_pid=$!
    for _ in $(seq 300); do new_main > /dev/null && break; sleep 0.1; done
    sleep 2
    main=$(new_main)
    main=${main:-0}
}
close_program() {
    timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
    xdotool key --clearmodifiers alt+F4
}
canvas_top() { local y; for y in $(seq 20 300); do is_white "$1" 5 "$y" && { echo "$y"; return; }; done; echo 0; }
drag() { # x0 y x1
    xdotool mousemove "$1" "$2" mousedown 1
    for x in $(seq "$1" 10 "$3"); do xdotool mousemove "$x" "$2"; sleep 0.01; done
    xdotool mouseup 1
    sleep 0.7
}
# Puts a name into the file dialog that has the focus, and confirms it. xdotool cannot type Japanese
# letters into a Wine window (it sends them as keys of a keyboard map that Wine does not follow), so
# the name goes through the clipboard and is pasted, as a painter may paste one too.
type_name() {
    sleep 1
    printf '%s' "$1" | xclip -selection clipboard -i
    # The name field holds a proposed name: it is selected from its end to its start (the field takes
    # no Ctrl+A) and replaced by the pasted one.
    xdotool key End shift+Home
    sleep 0.2
    xdotool key ctrl+v
    sleep 0.5
    xdotool key Return
}
registered() { "$wine" reg query "$1" /ve 2> /dev/null | tr -d '\r' | grep -q "$2"; }

echo "== install through the installer's window"
# A recovery copy is due 3 seconds after a change (the program started by the installer inherits it).
before=$(program_windows)
(cd "$work" && NURIMOKO_RECOVERY_SECONDS=3 exec "$wine" "$setup" > "$work/setup.log" 2>&1) &
setup_pid=$!
setup_window() { xdotool search --onlyvisible --name 'セットアップ' 2> /dev/null | head -1; }
wait_for setup_window > /dev/null
sleep 2
setup_window=$(setup_window)
note "installer window: $(xdotool getwindowname "$setup_window" 2> /dev/null)"
shot installer-licence > /dev/null
# The licence text, copied from its box (which has the focus) through the clipboard (Wine hands it to X).
printf '' | xclip -selection clipboard -i
timeout 5 xdotool windowactivate --sync "$setup_window" 2> /dev/null
xdotool key ctrl+a ctrl+c
sleep 0.5
licence=$(xclip -selection clipboard -o 2> /dev/null)
check "the installer's first page shows the licence, the GNU GPL version 3" \
    eval 'grep -q "GNU GENERAL PUBLIC LICENSE" <<< "$licence" && grep -q "Version 3, 29 June 2007" <<< "$licence" && grep -q "END OF TERMS AND CONDITIONS" <<< "$licence"'
timeout 5 xdotool windowactivate --sync "$setup_window" 2> /dev/null
xdotool key alt+n # 次へ(N) >: nothing to agree to
sleep 1.5
shot installer-folder > /dev/null
xdotool key Return # インストール
wait_for test -s "$install_dir/uninstall.exe"
sleep 3
shot installer-finish > /dev/null
check "the installer's window installs the program into Program Files\\ヌリモコ" test -s "$install_dir/nurimoko.exe"
# Windows lets no painter write into Program Files; under Wine, a folder of the root user is writable,
# so the folder is locked here (immutable) to be what it is on Windows. An elevated program could
# write there all the same: the program that the finish page starts must not be one.
chattr +i "$install_dir"
check "the program's folder is not writable, as on Windows" bash -c '! touch "$1/x" 2> /dev/null' _ "$install_dir"
timeout 5 xdotool windowactivate --sync "$setup_window" 2> /dev/null
xdotool key alt+f # 完了(F), with ヌリモコ を実行 ticked
for _ in $(seq 300); do new_main > /dev/null && break; sleep 0.1; done
sleep 2
main=$(new_main)
main=${main:-0}
app_pid=$(xdotool getwindowpid "$main" 2> /dev/null)
wait_for eval '! kill -0 $setup_pid 2> /dev/null'
check "完了 starts the program (through the shell) and the installer ends" eval '[ "$main" != 0 ] && alive && ! kill -0 $setup_pid 2> /dev/null'
check "the program is in Program Files\\ヌリモコ" test -s "$install_dir/nurimoko.exe"
check "with its manual" test -s "$install_dir/「ヌリモコ」説明書.pdf"
check "the start menu has ヌリモコ" test -s "$start_menu/ヌリモコ.lnk"
check ".mb opens with the program" registered 'HKCR\Ovane.Document\shell\open\command' 'nurimoko.exe" "%1"'
# Windows' list of installed programs (Apps & features; under Wine its uninstaller program).
# It writes in the Japanese Windows' code page.
installed=$("$wine" uninstaller --list 2> /dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r')
note "installed programs: $installed"
check "the list of installed programs names ヌリモコ" grep -q "ヌリモコ" <<< "$installed"

echo "== the installed program"
file=$(shot started)
check "the installed program starts with its windows" eval 'alive && [ "$main" != 0 ] && main_window "^道具箱\$" > /dev/null && main_window "^キャンバス\$" > /dev/null'
note "main window: $(xdotool getwindowname "$main" 2> /dev/null)"
top=$(canvas_top "$file")
note "canvas from row $top"
y=$((top + 200))
check "the canvas is bare where the stroke goes" is_white "$file" 300 "$y"
drag 150 "$y" 450
check "a stroke is painted" painted "$(shot stroke)" 300 "$y"
xdotool key ctrl+z
sleep 1
check "戻る (Ctrl+Z) takes it back" eval "alive && is_white $(shot undone) 300 $y"
xdotool key ctrl+y
sleep 1
check "進む (Ctrl+Y) brings it again" painted "$(shot redone)" 300 "$y"
check "the settings file is not beside the program" test ! -e "$install_dir/nurimoko.ini"
local_data=$user_dir/AppData/Local/nurimoko
note "undo steps: $(ls "$local_data/UNDO" 2> /dev/null | tr '\n' ' ')"
check "the undo steps are in the user's local application data folder (%LOCALAPPDATA%\\nurimoko\\UNDO)" \
    eval 'ls "$local_data/UNDO" | grep -q "^000001\.METABALL_ID\.undo$"'
wait_for eval 'ls "$local_data/recovery" 2> /dev/null | grep -q "^copy-.*\.mb$"'
note "recovery folder: $(ls "$local_data/recovery" 2> /dev/null | tr '\n' ' ')"
check "a recovery copy of the unsaved painting is there too (%LOCALAPPDATA%\\nurimoko\\recovery)" \
    eval 'ls "$local_data/recovery" | grep -q "^copy-.*\.mb$"'
check "and nothing of the program is in the roaming profile (%APPDATA%)" test ! -e "$user_dir/AppData/Roaming/nurimoko"

echo "== the lock keys and the information dialog"
# The panes CAP, NUM and SCRL at the right end of the status bar: a key that is on shows its pane in
# dark letters, one that is off in grey ones. How much ink a pane's letters have, 0 to 1.
read -r main_x main_y main_w main_h < <(xwininfo -id "$main" 2> /dev/null | awk -F: '
    /Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2} /Width/{w=$2} /Height/{h=$2} END{print x+0, y+0, w+0, h+0}')
note "main window at $main_x,$main_y, $main_w x $main_h"
pane_ink() { # screenshot, offset of the pane's letters from the main window's right edge, their width
    convert "$1" -crop "${3}x16+$((main_x + main_w - $2))+$((main_y + main_h - 20))" +repage -colorspace gray \
        -format "%[fx:1-mean]" info:
}
file=$(shot lock-keys-off)
caps_off=$(pane_ink "$file" 108 26) num_off=$(pane_ink "$file" 74 30)
xdotool key Caps_Lock
sleep 1.5
file=$(shot caps-lock)
caps_on=$(pane_ink "$file" 108 26) num_on=$(pane_ink "$file" 74 30)
xdotool key Caps_Lock
note "ink of CAP: $caps_off off, $caps_on on; of NUM: $num_off, $num_on"
check "Caps Lock darkens the CAP pane (GetKeyState)" awk -v off="$caps_off" -v on="$caps_on" 'BEGIN{exit !(on > off + 0.02)}'
check "and leaves the NUM pane as it was" awk -v off="$num_off" -v on="$num_on" 'BEGIN{d = on - off; exit !(d < 0.005 && d > -0.005)}'
timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
xdotool key alt+h
sleep 0.5
xdotool key Return # 情報...
sleep 1.5
info=$(other_window '.' | head -1)
shot information > /dev/null
check "ヘルプ → 情報... opens the information dialog" test -n "$info"
xdotool key Escape
sleep 0.5
timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
xdotool key alt+h
sleep 0.5
xdotool key a # ヌリモコについて(&A)...
sleep 1.5
about=$(other_window '.' | head -1)
about_title=$(xdotool getwindowname "$about" 2> /dev/null)
shot about > /dev/null
check "ヘルプ → ヌリモコについて... opens the About box 「ヌリモコ 」について (version and licence: see about.png)" \
    test "$about_title" = "「ヌリモコ 」について"
xdotool key Escape
sleep 0.5

echo "== the manual opens through the shell"
# Wine has no PDF reader: a stand-in registered for .pdf writes down what it was asked to open.
"$wine" reg add 'HKCR\.pdf' /ve /d nurimoko.check.pdf /f > /dev/null 2>&1
"$wine" reg add 'HKCR\nurimoko.check.pdf\shell\open\command' /ve /d 'cmd.exe /c echo %1> C:\opened.txt' /f > /dev/null 2>&1
timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
xdotool key alt+h
sleep 0.5
xdotool key Down Return # 説明書...
wait_for test -s "$WINEPREFIX/drive_c/opened.txt"
note "the shell was asked to open: $(iconv -f CP932 -t UTF-8 "$WINEPREFIX/drive_c/opened.txt" 2> /dev/null | tr -d '\r')"
check "ヘルプ → 説明書... asks the shell to open 「ヌリモコ」説明書.pdf in the program's folder" \
    eval 'iconv -f CP932 -t UTF-8 "$WINEPREFIX/drive_c/opened.txt" | grep -q "ヌリモコ.説明書\.pdf"'
shot manual > /dev/null

echo "== a second program takes its own undo folder"
first_pid=$app_pid first_main=$main
start "$program"
second_pid=$app_pid
sleep 1
undo2=$(find "$user_dir/AppData" -maxdepth 4 -type d -name 'UNDO-2' 2> /dev/null | head -1)
note "second undo folder: ${undo2#"$WINEPREFIX/"}"
check "the second program runs beside the first" eval 'kill -0 $first_pid && kill -0 $second_pid'
check "and takes UNDO-2" test -n "$undo2"
shot two-programs > /dev/null
close_program
wait_for gone
check "the second program closes (nothing painted, no question)" gone
app_pid=$first_pid main=$first_main

echo "== save under a Japanese name, open again"
saved=$paintings/作品.mb
timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
xdotool key ctrl+s
sleep 1
shot save-dialog > /dev/null
dialog_title=$(xdotool getactivewindow getwindowname 2> /dev/null)
check "上書き保存 of an unnamed painting opens the dialog titled 名前を付けて保存 (its title: $dialog_title)" \
    test "$dialog_title" = "名前を付けて保存"
type_name "$(windows_name "$saved")"
wait_for test -s "$saved"
sleep 1
check "名前を付けて保存 writes 絵\\作品.mb" test -s "$saved"
caption=$(xdotool getwindowname "$main")
note "caption: $caption"
check "the caption names the file" eval '[ "$caption" = "$(windows_name "$saved")" ] || [ "$caption" = "$(windows_name "$saved" | tr "\\\\" /)" ]'
shot saved > /dev/null
timeout 5 xdotool windowactivate --sync "$main" 2> /dev/null
xdotool key ctrl+n
wait_for other_window '.' > /dev/null
newdlg=$(other_window '.')
note "dialog: $(xdotool getwindowname "$newdlg" 2> /dev/null)"
check "新規作成 without changes asks no question, it shows the size dialog" test -n "$newdlg"
shot new-canvas-dialog > /dev/null
xdotool key Return
sleep 2
check "the new canvas is bare" eval "alive && is_white $(shot new-canvas) 300 $y"
xdotool key ctrl+o
sleep 1
shot open-dialog > /dev/null
dialog_title=$(xdotool getactivewindow getwindowname 2> /dev/null)
check "開く opens the dialog titled 開く (its title: $dialog_title)" test "$dialog_title" = "開く"
type_name "$(windows_name "$saved")"
sleep 3
check "開く brings the stroke back from 絵\\作品.mb" painted "$(shot opened)" 300 "$y"
note "caption: $(xdotool getwindowname "$main")"

echo "== the save question on close"
size_before=$(stat -c %s "$saved")
drag 150 $((y + 80)) 450
close_program
wait_for other_window '^ヌリモコ$' > /dev/null
check "closing with changes asks" eval "other_window '^ヌリモコ\$' > /dev/null"
shot save-question > /dev/null
xdotool key Return # はい
wait_for gone
check "はい saves to 絵\\作品.mb and closes" eval "gone && [ $(stat -c %s "$saved") -gt $size_before ]"
check "the settings are written to the user's application data folder" \
    test -s "$user_dir/AppData/Local/nurimoko/nurimoko.ini"

echo "== open a painting through its type (wine start)"
start start /wait /unix "$saved"
sleep 2
caption=$(xdotool getwindowname "$main" 2> /dev/null)
note "caption: $caption"
file=$(shot opened-by-type)
check "wine start 作品.mb starts the program on the painting" eval '[ "$main" != 0 ] && painted "$file" 300 "$y"'
check "with the painting's name in the caption" eval 'case "$caption" in *作品.mb) true ;; *) false ;; esac'
close_program
wait_for gone
"$wineserver" -w

echo "== uninstall"
chattr -i "$install_dir"
"$wine" 'C:\Program Files\ヌリモコ\uninstall.exe' /S
"$wineserver" -w
check "the program's folder is gone" test ! -e "$install_dir"
check "the start-menu entry is gone" test ! -e "$start_menu"
check "the .mb type is gone" eval '! "$wine" reg query "HKCR\\.mb" > /dev/null 2>&1 && ! "$wine" reg query "HKCR\\Ovane.Document" > /dev/null 2>&1'
check "the painting stays" test -s "$saved"
check "the settings stay" test -s "$user_dir/AppData/Local/nurimoko/nurimoko.ini"

echo
echo "screenshots: $shots"
if [ "$failures" -eq 0 ]; then echo "all installer checks passed"; else echo "$failures installer check(s) failed"; exit 1; fi
