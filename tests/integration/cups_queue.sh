#!/usr/bin/env bash
# A private CUPS scheduler for the printing test: its own configuration, spool and socket under DIR, one queue
# "QuenlarTest" whose backend writes each job to DIR/out/job-<id>.prn and its copies count to job-<id>.copies. Needs
# root (the scheduler drops to the lp user for filters); writes "unavailable: <reason>" to DIR/status and exits 0 when
# it cannot run, so that the test can say why.
#   cups_queue.sh start DIR   start the scheduler and add the queue (waits until it answers)
#   cups_queue.sh stop DIR    end the scheduler started by "start" (by its recorded process id) and remove DIR
set -euo pipefail
cmd=$1
dir=$2

# DIR, and the folder in /tmp it links to when the scheduler ran.
remove_folder() {
  if [[ -L $1 ]]; then rm -rf "$(readlink "$1")"; fi
  rm -rf "$1"
}

case $cmd in
start)
  remove_folder "$dir"
  if [[ $(id -u) != 0 ]]; then
    mkdir -p "$dir"; echo "unavailable: not root" > "$dir/status"; exit 0
  fi
  if ! command -v cupsd >/dev/null && [[ ! -x /usr/sbin/cupsd ]]; then
    mkdir -p "$dir"; echo "unavailable: cupsd is not installed" > "$dir/status"; exit 0
  fi
  # The scheduler runs the backend as the lp user, who must reach every folder it is given: a build folder under a
  # home that others cannot enter would refuse it. So the scheduler's folder lies in /tmp, and DIR links to it.
  real=$(mktemp -d /tmp/quenlar-cups.XXXXXX)
  chmod 0755 "$real"
  ln -s "$real" "$dir"
  dir=$real
  mkdir -p "$dir"/{conf,spool,tmp,cache,state,log,out,bin/backend}
  cat > "$dir/conf/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat > "$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
ServerBin $dir/bin
DataDir /usr/share/cups
CONF
  chmod 0777 "$dir/out"
  # The system's filters, and a backend of our own that keeps what it is sent.
  for sub in filter daemon cgi-bin notifier monitor; do
    [[ -e /usr/lib/cups/$sub ]] && ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"
  done
  cat > "$dir/bin/backend/quenlar" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct quenlar "Unknown" "Quenlar test queue"'; exit 0; fi
out=${DEVICE_URI#quenlar:}
if [ -n "$6" ]; then cat "$6" > "$out/job-$1.prn"; else cat > "$out/job-$1.prn"; fi
echo "$4" > "$out/job-$1.copies"
BACKEND
  chmod 0755 "$dir/bin/backend/quenlar"
  chmod 0755 "$dir" "$dir/bin" "$dir/bin/backend"
  /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  export CUPS_SERVER="$dir/cups.sock"
  for _ in $(seq 1 50); do
    [[ -S $dir/cups.sock ]] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! lpadmin -p QuenlarTest -E -v "quenlar:$dir/out" -m raw 2> "$dir/log/lpadmin.err"; then
    echo "unavailable: $(cat "$dir/log/lpadmin.err")" > "$dir/status"
    exit 0
  fi
  lpadmin -d QuenlarTest 2>/dev/null
  echo ready > "$dir/status"
  ;;
stop)
  if [[ -f $dir/cupsd.pid ]]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # Its folder goes once it has ended.
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  remove_folder "$dir"
  ;;
esac
