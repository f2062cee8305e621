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
# mkdir -p that remembers every folder it had to create, so that --uninstall can remove them again (and a failed
# installation at once). They are remembered before they are made: a mkdir -p that fails half-way has still made
# some of them.
make_dir() {
  local dir=$1 missing=()
  while [[ ! -e $dir ]]; do
    missing+=("$dir")
    dir=$(dirname "$dir")
  done
  created_dirs+=("${missing[@]+"${missing[@]}"}")
  mkdir -p "$1"
}

# The files outside the program folder that this run placed where nothing was before, and the program's version
# folder it unpacked: what a failed installation removes again.
created_files=()
new_version_dir=""
previous_current=""
locked=false
# Whether a failed passive installation starts the installed version again (read by the exit trap, so global).
restart=false

# True when the command link is this installation's own (or absent): a program of that name that something else
# put there is never replaced or removed.
own_bin_link() {
  [[ ! -e $bin_link && ! -L $bin_link ]] && return 0
  [[ -L $bin_link && $(readlink "$bin_link") == "$lib_dir/current/$NAME" ]]
}

# Undoes what a failed installation made, so that the home is as it was: the earlier version stays the current
# one, and whatever this run created goes again.
undo_failed_install() {
  set +e
  local path
  if $locked; then
    undo_placed_files
  fi
  if ((${#created_dirs[@]})); then
    printf '%s\n' "${created_dirs[@]}" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
      while IFS= read -r path; do
        if [[ $path == "$lib_dir" || $path == "$lib_dir"/* ]]; then rm -rf -- "$path"; else rmdir -- "$path" 2>/dev/null; fi
      done
  fi
  printf '%s\n' "Cài đặt không thành công; những gì lần cài này vừa tạo đã được xoá${previous_current:+, phiên bản cũ vẫn được giữ}." >&2
}

# The part of undo_failed_install that only the installer holding the lock may do.
undo_placed_files() {
  if [[ -n $previous_current ]]; then
    put_link "$previous_current" "$lib_dir/current" 2>/dev/null
  elif [[ -n $new_version_dir ]]; then
    rm -f -- "$lib_dir/current"
  fi
  [[ -z $new_version_dir ]] || rm -rf -- "$new_version_dir"
  rm -rf -- "$lib_dir"/versions/.incoming-*
  local path
  for path in "${created_files[@]+"${created_files[@]}"}"; do rm -f -- "$path" "$path.new"; done
  # Nothing was installed before: the record is this run's too.
  [[ -n $previous_current ]] || rm -f -- "$record" "$record.new"
}

# Writes a file beside its destination (as DEST.new: the lock keeps that name to one installer), flushes it and
# renames it into place.
put_file() {
  local source=$1 dest=$2 mode=$3
  [[ -e $dest || -L $dest ]] || created_files+=("$dest")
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

# The Debian package of each library the program (and its extension for the web process) is linked with.
declare -A library_packages=(
  [libwebkit2gtk-4.1.so.0]=libwebkit2gtk-4.1-0 [libjavascriptcoregtk-4.1.so.0]=libjavascriptcoregtk-4.1-0
  [libgtk-3.so.0]=libgtk-3-0 [libgdk-3.so.0]=libgtk-3-0 [libgdk_pixbuf-2.0.so.0]=libgdk-pixbuf-2.0-0
  [libsoup-3.0.so.0]=libsoup-3.0-0 [libglib-2.0.so.0]=libglib2.0-0 [libgio-2.0.so.0]=libglib2.0-0
  [libgobject-2.0.so.0]=libglib2.0-0 [libsodium.so.23]=libsodium23 [libzip.so.4]=libzip4 [libcurl.so.4]=libcurl4
  [libidn2.so.0]=libidn2-0 [libbrotlidec.so.1]=libbrotli1 [libstdc++.so.6]=libstdc++6 [libgcc_s.so.1]=libgcc-s1
)

# What the program needs on this machine. Without a library it is linked with it cannot start: nothing is
# installed, and the libraries and the Debian packages that hold them are named. Without LibreOffice Writer it
# cannot make PDF files, without lp it cannot print, without gio it cannot open a file or folder with the desktop's
# program: it is installed all the same, with a warning for each.
check_needs() {
  local lib missing=() packages=() unknown=()
  local -A named=()
  while read -r lib; do
    [[ -n $lib ]] || continue
    missing+=("$lib")
    local package=${library_packages[$lib]:-}
    if [[ -z $package ]]; then
      unknown+=("$lib")
    elif [[ -z ${named[$package]:-} ]]; then
      named[$package]=1
      packages+=("$package")
    fi
  done < <({ ldd "$here/$NAME" "$here"/page-extension/*.so 2>/dev/null || true; } | awk '$2 == "=>" && $3 == "not" { print $1 }' | sort -u)
  if ((${#missing[@]})); then
    printf '%s\n' "Lỗi: máy này thiếu thư viện mà $PRODUCT cần để chạy: ${missing[*]}." >&2
    if ((${#packages[@]})); then
      printf '%s\n' "Hãy cài các gói Debian sau bằng quyền quản trị (root), rồi chạy lại trình cài đặt:" >&2
      printf '%s\n' "  apt-get install -y ${packages[*]}" >&2
    fi
    if ((${#unknown[@]})); then
      printf '%s\n' "Gói chứa ${unknown[*]}: tìm bằng \"apt-file search\" hoặc trên packages.debian.org." >&2
    fi
    printf '%s\n' "Chưa cài gì." >&2
    return 1
  fi
  command -v soffice >/dev/null || command -v libreoffice >/dev/null ||
    say "Lưu ý: không tìm thấy LibreOffice Writer (lệnh soffice): $PRODUCT vẫn được cài nhưng không xuất được PDF. Gói Debian: libreoffice-writer."
  command -v lp >/dev/null ||
    say "Lưu ý: không tìm thấy lệnh lp: $PRODUCT vẫn được cài nhưng không in được. Gói Debian: cups-client."
  command -v gio >/dev/null ||
    say "Lưu ý: không tìm thấy lệnh gio: $PRODUCT vẫn được cài nhưng không mở được tệp và thư mục bằng chương trình của máy. Gói Debian: libglib2.0-bin."
  return 0
}

install_program() {
  local old_version
  old_version=$(installed_version)
  own_bin_link ||
    die "$bin_link đã có và không phải do trình cài đặt $PRODUCT tạo ra; không thay thế nó. Hãy đổi tên hoặc xoá nó rồi chạy lại trình cài đặt."
  if ! check_needs; then
    # An update closed the program to install this one: the version installed before is started again.
    if $passive && [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -n $old_version ]]; then start_when_free || true; fi
    exit 1
  fi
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

  restart=false
  if $passive && [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then restart=true; fi
  # A failure from here on undoes what this run made; the update's mode then starts the program installed before.
  trap 'status=$?; if ((status != 0)); then undo_failed_install; if $restart; then start_when_free || true; fi; fi' EXIT
  make_dir "$lib_dir/versions"
  lock
  if [[ -L $lib_dir/current ]]; then previous_current=$(readlink "$lib_dir/current"); fi
  locked=true
  # Checked again under the lock: nothing of the user's is replaced.
  own_bin_link || die "$bin_link đã có và không phải do trình cài đặt $PRODUCT tạo ra; không thay thế nó."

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
  if [[ -f $here/page-extension/libquenlar-page-extension.so ]]; then
    mkdir "$incoming/page-extension"
    cp "$here/page-extension/libquenlar-page-extension.so" "$incoming/page-extension/"
    chmod 755 "$incoming/page-extension"
    chmod 644 "$incoming/page-extension/libquenlar-page-extension.so"
  fi
  chmod 644 "$incoming/version"
  sync "$incoming/$NAME" "$incoming/version" "$incoming"
  local target=$lib_dir/versions/$version-${incoming##*-}
  new_version_dir=$target
  mv -T "$incoming" "$target"
  sync "$lib_dir/versions"

  say "[2/4] Chuyển sang phiên bản $version…"
  put_link "versions/${target##*/}" "$lib_dir/current"
  sync "$lib_dir"

  say "[3/4] Tạo lệnh chạy, mục trình đơn và biểu tượng…"
  [[ -e $bin_link || -L $bin_link ]] || created_files+=("$bin_link")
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
  trap - EXIT
  # The menu finds a program by the path in its entry before it expands the entry's "%" codes, so a path with a
  # "%" in it can never be started from the menu.
  if [[ $bin_link == *%* ]]; then
    say "Đã cài $PRODUCT $version, nhưng mục trình đơn sẽ không mở được chương trình vì đường dẫn thư mục nhà có ký tự \"%\"; hãy chạy $bin_link trực tiếp."
  else
    say "Đã cài xong $PRODUCT $version."
  fi

  if $restart; then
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
    # A command of that name that something else put in place of the installation's link stays.
    [[ $kind != file || $path != "$bin_link" ]] || own_bin_link || continue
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
