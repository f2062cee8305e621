#!/bin/bash
# The installer's own script. makeself unpacks the installer into a temporary folder and runs this from there:
#
#   quenlar-studio-…-linux-x86_64.run              says what it will do, asks once, installs for this user
#   quenlar-studio-…-linux-x86_64.run passive      asks nothing, shows its progress, then starts the program
#   quenlar-studio-…-linux-x86_64.run --uninstall  removes what the installation put in place (asks once)
#
# Everything goes under the user's own ~/.local; no administrator rights are needed. The program itself lives in
# ~/.local/lib/quenlar-studio/versions/<version>-<tag>/ and the symbolic link "current" beside "versions" names the
# installed one. An upgrade unpacks the new version beside the old one and then switches "current" with a single
# rename, so at every moment the installed program is wholly the old version or wholly the new one. The files
# placed outside that folder (the command link, the desktop entry, the icons) are listed in "installed-files", and
# --uninstall removes those and nothing else; the user's workspace and settings are never touched.
set -euo pipefail
umask 022
shopt -u patsub_replacement 2>/dev/null || true

readonly NAME=quenlar-studio
readonly PRODUCT="Quenlar Studio"
here=$(cd "$(dirname "$0")" && pwd -P)
readonly here
version=$(<"$here/version")
readonly version

say() { printf '%s\n' "$*"; }
die() {
  printf '%s\n' "Lỗi: $*" >&2
  exit 1
}

usage() {
  say "Cách dùng: $(basename "${0}") [passive | --uninstall [passive]]"
  say "  (không đối số)  cài $PRODUCT $version cho người dùng này, hỏi một lần trước khi cài"
  say "  passive         cài không hỏi, hiện tiến trình, xong thì mở chương trình"
  say "  --uninstall     gỡ đúng những gì bản cài đã đặt vào; dữ liệu làm việc được giữ nguyên"
}

passive=false
action=install
for arg in "$@"; do
  case $arg in
    passive | --passive) passive=true ;;
    --uninstall) action=uninstall ;;
    -h | --help)
      usage
      exit 0
      ;;
    *)
      usage >&2
      exit 2
      ;;
  esac
done

[[ ${HOME:-} == /* ]] || die "biến HOME phải là một đường dẫn tuyệt đối."
[[ ! $HOME =~ [[:cntrl:]] ]] || die "đường dẫn HOME chứa ký tự điều khiển."
data_home=${XDG_DATA_HOME:-}
[[ $data_home == /* && ! $data_home =~ [[:cntrl:]] ]] || data_home=$HOME/.local/share

readonly lib_dir=$HOME/.local/lib/$NAME
readonly record=$lib_dir/installed-files
readonly bin_link=$HOME/.local/bin/$NAME
readonly desktop_file=$data_home/applications/$NAME.desktop
# Icon files of the installer → the icon theme folder each one belongs in.
readonly icon_files=(32x32.png 128x128.png 128x128@2x.png icon.png)
readonly icon_folders=(32x32 128x128 128x128@2 512x512)

icon_path() { printf '%s\n' "$data_home/icons/hicolor/$1/apps/$NAME.png"; }

installed_version() {
  if [[ -L $lib_dir/current && -f $lib_dir/current/version ]]; then
    printf '%s\n' "$(<"$lib_dir/current/version")"
  fi
}

# Asks once; anything but yes leaves everything as it was.
confirm() {
  printf '%s ' "Tiếp tục? [c/K]"
  local answer=""
  IFS= read -r answer || true
  case ${answer,,} in
    c | co | có | y | yes) ;;
    *)
      say "Đã huỷ; không có gì thay đổi."
      exit 1
      ;;
  esac
}

# Only one installer at a time changes the installation.
lock() {
  exec 9>"$lib_dir/.lock"
  flock -n 9 || die "một trình cài đặt $PRODUCT khác đang chạy."
}

created_dirs=()
# mkdir -p that remembers every folder it had to create, so that --uninstall can remove them again.
make_dir() {
  local dir=$1 missing=()
  while [[ ! -e $dir ]]; do
    missing+=("$dir")
    dir=$(dirname "$dir")
  done
  mkdir -p "$1"
  created_dirs+=("${missing[@]+"${missing[@]}"}")
}

# Writes a file beside its destination (as DEST.new: the lock keeps that name to one installer), flushes it and
# renames it into place.
put_file() {
  local source=$1 dest=$2 mode=$3
  cat "$source" >"$dest.new"
  chmod "$mode" "$dest.new"
  sync "$dest.new"
  mv -f "$dest.new" "$dest"
}

# Points a symbolic link at a target by renaming a new link over it.
put_link() {
  ln -sfn "$1" "$2.new"
  mv -T "$2.new" "$2"
}

# The desktop entry's Exec value for a path: quoted by the entry's quoting rules, then escaped as a string value.
exec_value() {
  local q=$1
  q=${q//\\/\\\\}
  q=${q//\"/\\\"}
  q=${q//\`/\\\`}
  q=${q//\$/\\\$}
  q="\"$q\""
  q=${q//\\/\\\\}
  q=${q//%/%%}
  printf '%s\n' "$q"
}

# A path as a find -lname pattern that matches only itself.
as_pattern() { printf '%s' "$1" | sed 's/[][*?\\]/\\&/g'; }

# The /proc folders of this user's processes that run a program of the installation, other than the one in
# the folder given (if one is given).
running_instances() {
  local versions skip=()
  versions=$(as_pattern "$(cd "$lib_dir/versions" && pwd -P)")
  [[ -z ${1:-} ]] || skip=(! -lname "$(as_pattern "$1")/*")
  find /proc/[0-9]*/exe -maxdepth 0 -lname "$versions/*" "${skip[@]}" -printf '%h\n' 2>/dev/null || true
}

# The update's install mode ends by starting the installed program: the new version, or the one installed
# before when the installation failed, so an update never leaves the user without the program. It starts once
# every other running copy has ended: the old version is closing and saves the workspace on its way out, and
# two copies never hold the workspace at once.
start_when_free() {
  local keep=${1:-} waited=0
  while [[ -n $(running_instances "$keep") ]]; do
    if ((waited >= 240)); then
      say "Phiên bản cũ vẫn đang chạy; hãy đóng nó rồi mở $PRODUCT từ trình đơn."
      return 0
    fi
    sleep 0.25
    waited=$((waited + 1))
  done
  [[ -x $bin_link ]] || return 0
  say "Đang mở $PRODUCT…"
  (cd "$HOME" && setsid -f "$bin_link" </dev/null >/dev/null 2>&1)
}

install_program() {
  local old_version
  old_version=$(installed_version)
  if $passive; then
    say "Đang cài $PRODUCT $version vào $HOME/.local (không hỏi)."
  else
    say "$PRODUCT $version sẽ được cài cho người dùng $(id -un) (không cần quyền quản trị):"
    say "  chương trình:  $lib_dir"
    say "  lệnh chạy:     $bin_link"
    say "  mục trình đơn: $desktop_file"
    say "  biểu tượng:    $data_home/icons/hicolor/…/apps/$NAME.png"
    if [[ -n $old_version ]]; then
      say "Phiên bản $old_version đang cài sẽ được thay thế; hợp đồng và cài đặt đã lưu được giữ nguyên."
    fi
    confirm
  fi

  make_dir "$lib_dir/versions"
  lock
  local restart=false
  if $passive && [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    restart=true
    trap 'if (($? != 0)); then say "Cài đặt không thành công."; start_when_free || true; fi' EXIT
  fi

  # What lies outside the program folder: the files of this installation and the folders this or an earlier
  # installation created for them. The list is written before anything is placed, so an interrupted
  # installation can still be removed; a file an earlier version placed that this one no longer has goes.
  local files=("$bin_link" "$desktop_file") i kind path stale=()
  for i in "${icon_folders[@]}"; do files+=("$(icon_path "$i")"); done
  local -A placed=()
  for path in "${files[@]}"; do
    placed[$path]=1
    make_dir "$(dirname "$path")"
  done
  local dirs=("${created_dirs[@]+"${created_dirs[@]}"}")
  if [[ -f $record ]]; then
    while IFS=$'\t' read -r kind path; do
      case $kind in
        dir) dirs+=("$path") ;;
        file) [[ -n ${placed[$path]+yes} ]] || stale+=("$path") ;;
      esac
    done <"$record"
  fi
  {
    for path in "${files[@]}"; do printf 'file\t%s\n' "$path"; done
    printf '%s\n' "${dirs[@]+"${dirs[@]}"}" | awk 'length($0) && !seen[$0]++ { print "dir\t" $0 }'
  } >"$record.new"
  sync "$record.new"
  mv -f "$record.new" "$record"

  say "[1/4] Chép chương trình…"
  local incoming
  incoming=$(mktemp -d "$lib_dir/versions/.incoming-XXXXXX")
  cp "$here/$NAME" "$here/version" "$incoming/"
  chmod 755 "$incoming/$NAME" "$incoming"
  if [[ -f $here/quenlar-office-worker ]]; then
    cp "$here/quenlar-office-worker" "$incoming/"
    chmod 755 "$incoming/quenlar-office-worker"
  fi
  chmod 644 "$incoming/version"
  sync "$incoming/$NAME" "$incoming/version" "$incoming"
  local target=$lib_dir/versions/$version-${incoming##*-}
  mv -T "$incoming" "$target"
  sync "$lib_dir/versions"

  say "[2/4] Chuyển sang phiên bản $version…"
  put_link "versions/${target##*/}" "$lib_dir/current"
  sync "$lib_dir"

  say "[3/4] Tạo lệnh chạy, mục trình đơn và biểu tượng…"
  put_link "$lib_dir/current/$NAME" "$bin_link"
  local entry=$here/$NAME.desktop template
  template=$(<"$here/$NAME.desktop.in")
  printf '%s\n' "${template//@EXEC@/"$(exec_value "$bin_link")"}" >"$entry"
  put_file "$entry" "$desktop_file" 644
  for i in "${!icon_files[@]}"; do
    put_file "$here/icons/${icon_files[$i]}" "$(icon_path "${icon_folders[$i]}")" 644
  done

  say "[4/4] Dọn phiên bản cũ…"
  rm -f -- "${stale[@]+"${stale[@]}"}"
  local old
  for old in "$lib_dir/versions"/* "$lib_dir/versions"/.incoming-*; do
    if [[ -e $old && $old != "$target" ]]; then rm -rf -- "$old"; fi
  done
  say "Đã cài xong $PRODUCT $version."

  if $restart; then
    trap - EXIT
    start_when_free "$(cd "$target" && pwd -P)"
  fi
}

uninstall_program() {
  if [[ ! -f $record ]]; then
    say "$PRODUCT chưa được cài cho người dùng này; không có gì để gỡ."
    return 0
  fi
  local old_version
  old_version=$(installed_version)
  say "$PRODUCT ${old_version:+$old_version }sẽ được gỡ: chương trình, lệnh chạy, mục trình đơn và biểu tượng."
  say "Hợp đồng, danh bạ và cài đặt đã lưu được giữ nguyên."
  $passive || confirm
  lock

  local kind path dirs=()
  while IFS=$'\t' read -r kind path; do
    case $kind in
      file) rm -f -- "$path" "$path.new" ;;
      dir) dirs+=("$path") ;;
    esac
  done <"$record"
  rm -rf -- "$lib_dir"
  # Deepest first, and only while empty: a folder that now holds something of the user's stays.
  if ((${#dirs[@]})); then
    printf '%s\n' "${dirs[@]}" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
      while IFS= read -r path; do rmdir -- "$path" 2>/dev/null || true; done
  fi
  say "Đã gỡ $PRODUCT."
}

case $action in
  install) install_program ;;
  uninstall) uninstall_program ;;
esac
