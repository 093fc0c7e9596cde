#!/usr/bin/env bash
# The Debian package as a user meets it on a fresh minimal Debian 12. Runs
# as root inside that system (scripts/test-deb.sh puts it there), from a
# folder that holds this script, the package, the expected table of the
# sample folder (sample-table.csv) and x_window:
#
#   1. apt-get installs the package with its Depends alone (no Recommends),
#      from the Debian archive;
#   2. as an ordinary user, nolvar-convert refuses to write into the
#      installed sample folder, then converts a copy of it into the
#      expected table;
#   3. under xvfb-run the window opens with its title and, asked to close,
#      writes the resume file; without a display the viewer's help is in
#      Japanese (Qt's translation installed) and it exports the converted
#      table's trend; under xvfb-run it opens the table and closes;
#   4. apt-get remove leaves nothing of the package, only the user's files.
#
# Prints each step; the first failure ends the script with status 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
debs=("$here"/nolvar-file-convert_*.deb)
deb=${debs[0]}
pkg=nolvar-file-convert
doc=/usr/share/doc/$pkg
title='NOLVARファイル変換ユーティリティ(V1.30)'
viewer_title='NOLVARトレンドビューア(V1.30)'
user=nolvar-user
home=/home/$user
resume="$home/.local/share/NolvarFileConvert/resume_(V1.30).txt"

step() { echo "deb-check: $*"; }
fail() {
  echo "deb-check: FAILED: $*"
  exit 1
}
# A login session's environment, with its runtime folder.
as_user() {
  runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="/run/user/$(id -u "$user")" "$@"
}

export DEBIAN_FRONTEND=noninteractive
step "apt-get install $(basename "$deb") (Depends only)"
apt-get update -qq
before=$(dpkg-query -W | wc -l)
(cd "$here" && apt-get install -y -qq --no-install-recommends "./$(basename "$deb")" >/dev/null)
for program in nolvar-convert NolvarFileConvert NolvarTrendView; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not in /usr/bin"
done
for file in /usr/share/applications/{$pkg,nolvar-trend-view}.desktop \
  /usr/share/icons/hicolor/{32x32,256x256}/apps/$pkg.png \
  /usr/share/man/{,ja/}man1/{nolvar-convert,NolvarFileConvert,NolvarTrendView}.1.gz \
  $doc/ja/guide.md $doc/sample-data/20110708100000.csv; do
  [ -f "$file" ] || fail "$file is missing"
done
fonts=$(fc-list :lang=ja family)
[ -n "$fonts" ] || fail "no Japanese font installed"
step "installed $(dpkg-query -W -f='${Package} ${Version}' $pkg) and $(($(dpkg-query -W | wc -l) - before - 1))" \
  "packages it needs; Japanese font: ${fonts%%$'\n'*}"

useradd --create-home --shell /bin/bash "$user"
install -d -m 700 -o "$user" -g "$user" "/run/user/$(id -u "$user")"
step "nolvar-convert on the installed samples: the user may not write there"
status=0
message=$(as_user nolvar-convert --folder $doc/sample-data 2>&1) || status=$?
echo "  $message"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
[[ $message == *出力ファイルを作成できません* ]] || fail "no clear message"
[ ! -e $doc/sample-data/ConvFile ] || fail "ConvFile was made in $doc/sample-data"

step "copy the samples to the home folder and convert them"
as_user cp -r $doc/sample-data "$home/sample-data"
table=$(as_user nolvar-convert --folder "$home/sample-data")
[ "$table" = "$home/sample-data/ConvFile/ConvFile110708100149.csv" ] || fail "table at '$table'"
cmp "$table" "$here/sample-table.csv" || fail "the table differs from the expected one"
echo "  $table, as expected; first rows:"
head -n 4 "$table" | cut -c1-100 | sed 's/^/  /'

step "xvfb-run NolvarFileConvert: the window opens and, closed, writes its resume file"
apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null
session='cd && { NolvarFileConvert & app=$!; }
"$1" "$2" 60 || { kill $app; wait $app; exit 1; }
wait $app'
as_user xvfb-run -a -s "-screen 0 800x600x24" bash -c "$session" session "$here/x_window" "$title" ||
  fail "the window did not open and close"
[ -f "$resume" ] || fail "no resume file $resume"
lines=$(wc -l <"$resume")
folder=$(sed -n 2p "$resume" | tr -d '\r')
[ "$lines" -eq 23 ] && [ "$folder" = "$home" ] ||
  fail "resume file has $lines lines and folder '$folder', expected 23 and $home"
echo "  $resume: 23 lines, folder $folder"

step "NolvarTrendView --help, without a display: Qt's own texts in Japanese"
help=$(as_user NolvarTrendView --help)
[[ $help == 使い方:* ]] || fail "the help does not start with Qt's Japanese 使い方: ${help%%$'\n'*}"
step "NolvarTrendView TABLE --export, without a display: the trend as a PNG"
as_user NolvarTrendView "$table" --export "$home/trend.png" --width 640 --height 400 ||
  fail "the trend was not exported"
[ "$(head -c 8 "$home/trend.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "$home/trend.png is no PNG"

step "xvfb-run NolvarTrendView TABLE: the viewer opens the table and closes"
session='{ NolvarTrendView "$3" & app=$!; }
"$1" "$2" 60 || { kill $app; wait $app; exit 1; }
wait $app'
as_user xvfb-run -a -s "-screen 0 1000x700x24" bash -c "$session" session "$here/x_window" \
  "ConvFile110708100149.csv - $viewer_title" "$table" || fail "the viewer did not open and close"

step "apt-get remove $pkg"
mapfile -t files < <(dpkg-query -L $pkg)
apt-get remove -y -qq $pkg >/dev/null
state=$(dpkg-query -W -f='${db:Status-Status}' $pkg 2>/dev/null || echo not-installed)
[ "$state" = not-installed ] || fail "package state after removal: $state"
for f in "${files[@]}"; do
  # Shared folders such as /usr/bin stay; the package's own must go.
  if [ -e "$f" ] && { [ ! -d "$f" ] || [[ $f == *$pkg* ]]; }; then fail "left behind: $f"; fi
done
left=$(find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path "$home" -o -path "$here" \) \
  -prune -o -iname '*nolvar*' -print)
[ -z "$left" ] || fail "left behind: $left"
for f in "$table" "$resume" "$home/sample-data/20110708100000.csv" "$home/trend.png"; do
  [ -f "$f" ] || fail "the user's file $f is gone"
done
step "nothing of $pkg is left; the user's table, samples and resume file are"
step "passed"
