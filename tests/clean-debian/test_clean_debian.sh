#!/usr/bin/env bash
# The README's commands on a clean Debian 12, as a new user runs them: a minimal bookworm made
# with debootstrap from the system's own Debian archive, the clone's tracked files copied into
# /root/dwellmark (root's home, mode 0700), then
#   scripts/install-deps build run, scripts/build,
#   scripts/package and apt-get install ./build/dwellmark_*.deb,
#   scripts/run on Xvfb: the window "Dwellmark" appears and SIGTERM ends the program cleanly.
# Xvfb and x11-utils (to see the window) and ccache (to keep a second run short) are installed
# in the chroot for the check alone, after the build group, so they cannot stand in for it.
#
# The debootstrapped tree is kept as a tarball under the cache folder (one per archive state and
# mirror) and unpacked afresh for every run; downloaded packages and the compiler cache are kept
# there too. Needs root. Fails, never skips, when the chroot cannot be made.
# Environment: DWELLMARK_CLEAN_DEBIAN_CACHE (default /var/cache/dwellmark/clean-debian).
set -euo pipefail

cache=${DWELLMARK_CLEAN_DEBIAN_CACHE:-/var/cache/dwellmark/clean-debian}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
started=$SECONDS

say() { echo "clean-debian [$((SECONDS - started))s]: $*"; }
fail() {
  echo "clean-debian: FAIL: $*" >&2
  exit 1
}

# ---- Inside a private mount namespace: the mounts and every step in the chroot ----
if [ "${1:-}" = --in-namespace ]; then
  root=$2
  log=$3
  mounted=()
  xvfb_pid=""
  program_pid=""
  leave() {
    set +e
    [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
    done
  }
  trap leave EXIT
  mount_on() {  # mount_on TARGET MOUNT-ARGUMENTS...
    local target=$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
  }
  mount_on "$root/proc" -t proc proc
  mount_on "$root/sys" -t sysfs sysfs
  mount_on "$root/dev" --bind /dev
  mount_on "$root/dev/pts" --bind /dev/pts
  mount_on "$root/var/cache/apt/archives" --bind "$cache/apt-archives"
  mount_on "$root/var/cache/ccache" --bind "$cache/ccache"

  # A login-like environment with nothing of the caller's; run_in STEP-NAME COMMAND.
  run_in() {
    local name=$1 begun=$SECONDS
    shift
    say "$name"
    if ! chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      ${CI:+CI="$CI"} "${extra_env[@]}" \
      /bin/bash -c "cd /root/dwellmark && $*" >>"$log" 2>&1; then
      tail -n 40 "$log" >&2
      fail "$name failed (log: $log)"
    fi
    say "$name: done in $((SECONDS - begun))s"
  }
  extra_env=()

  run_in "scripts/install-deps build run" scripts/install-deps build run
  run_in "check tool: ccache" \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ccache
  extra_env=(CCACHE_DIR=/var/cache/ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    CMAKE_C_COMPILER_LAUNCHER=ccache)
  run_in "scripts/build" scripts/build
  [ -x "$root/root/dwellmark/build/dwellmark/dwellmark" ] || fail "scripts/build made no program"
  [ ! -e "$root/root/dwellmark/build/tests" ] || fail "scripts/build built the tests"
  [ ! -e "$root/root/dwellmark/build/bench" ] || fail "scripts/build built the benchmarks"
  run_in "scripts/package" scripts/package
  run_in "apt-get install ./build/dwellmark_*.deb" \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./build/dwellmark_*.deb
  run_in "the installed /usr/bin/dwellmark --version" \
    '/usr/bin/dwellmark --version | grep -q "^Dwellmark "'
  extra_env=()
  run_in "check tools: xvfb, x11-utils" \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb x11-utils

  # Xvfb inside the chroot; it picks a display free on this machine (abstract sockets are
  # shared with the host).
  say "scripts/run on Xvfb"
  rm -f "$root/tmp/display"
  chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
    /bin/bash -c 'exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/tmp/display' \
    >>"$log" 2>&1 &
  xvfb_pid=$!
  wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds, at most that long
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
      ((SECONDS < deadline)) || return 1
      sleep 0.1
    done
  }
  wait_for 30 test -s "$root/tmp/display" || fail "Xvfb did not start in the chroot"
  display=":$(head -n1 "$root/tmp/display")"
  # The same CI setting as the build before, so that scripts/run finds the build up to date.
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
    PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${CI:+CI="$CI"} \
    /bin/bash -c 'cd /root/dwellmark && exec scripts/run' >>"$log" 2>&1 &
  program_pid=$!
  has_window() {
    chroot "$root" /usr/bin/env -i DISPLAY="$display" PATH=/usr/bin:/bin \
      xwininfo -root -tree 2>/dev/null | grep -q '"Dwellmark": '
  }
  running() { kill -0 "$program_pid" 2>/dev/null; }
  if ! wait_for 120 has_window; then
    kill "$program_pid" 2>/dev/null
    tail -n 40 "$log" >&2
    fail "scripts/run showed no window \"Dwellmark\" within 120 s (log: $log)"
  fi
  running || fail "the program ended by itself after showing its window"
  # The window is mapped before the event loop's first turn, and a TERM before that turn ends
  # the program unsaved by design (nothing is gathered yet). The loop leaves no sign outside
  # the program that this minimal system can read, so give it the time of two ticks (3 s each).
  sleep 6
  running || fail "the program ended by itself after showing its window"
  say "scripts/run: the window \"Dwellmark\" is shown; ending the program with SIGTERM"
  kill -TERM "$program_pid"
  if ! wait_for 30 eval '! running'; then
    kill -KILL "$program_pid" 2>/dev/null
    fail "the program did not end within 30 s of SIGTERM"
  fi
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after SIGTERM (log: $log)"
  say "scripts/run: the program ended cleanly on SIGTERM"
  # Packages that left the archive are of no more use in the shared cache.
  run_in "apt-get autoclean" apt-get autoclean -qq
  exit 0
fi

# ---- The pristine tree: made once per archive state, kept as a tarball ----
[ "$(id -u)" -eq 0 ] || fail "making and entering a chroot needs root"
for tool in debootstrap unshare chroot git; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

# The first source of the system's apt configuration that carries bookworm itself.
mirror=$(
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk '$1 == "deb" { for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $(i + 1) == "bookworm") { print $i; exit } }'
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        { uri = ""; suites = "";
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^URIs:/) { uri = $i; sub(/^URIs:[ \t]*/, "", uri); sub(/[ \t].*/, "", uri) }
            if ($i ~ /^Suites:/) suites = " " $i " "
          }
          if (uri != "" && suites ~ / bookworm /) print uri }' "$file"
    done
  } | head -n1
)
[ -n "$mirror" ] || fail "no bookworm source in the system's apt configuration"
mirror=${mirror%/}
# Keyed by the mirror and the date of the archive state the system last fetched, so a newer
# archive makes a new tree.
lists_name=$(sed -E 's#^[a-z]+://##; s#/#_#g' <<<"$mirror")_dists_bookworm_InRelease
archive_date=$(sed -n 's/^Date: //p' "/var/lib/apt/lists/$lists_name" 2>/dev/null | head -n1)
archive_day=$(date -u -d "${archive_date:-now}" +%Y%m%d)
key="bookworm-minbase-$(sed -E 's#^[a-z]+://##; s#[^A-Za-z0-9.-]+#_#g' <<<"$mirror")-$archive_day"
base=$cache/$key.tar

mkdir -p "$cache/apt-archives/partial" "$cache/ccache"
# One run at a time on this machine: they share the cached packages and the compiler cache.
exec 9>"$cache/lock"
flock 9
# Under the lock no other run is active: trees left by killed runs can go. Their mounts, if any
# process still holds them, live in that run's own mount namespace, not here.
find "$cache" -maxdepth 1 \( -name 'run.*' -o -name 'debootstrap.*' \) -type d \
  -exec rm -rf --one-file-system {} +

if [ ! -s "$base" ]; then
  say "making $key with debootstrap from $mirror (first run for this archive state)"
  fresh=$(mktemp -d "$cache/debootstrap.XXXXXX")
  if ! debootstrap --variant=minbase bookworm "$fresh/tree" "$mirror" >"$fresh/debootstrap.log" 2>&1; then
    tail -n 20 "$fresh/debootstrap.log" >&2
    rm -rf --one-file-system "$fresh"
    fail "debootstrap could not make a Debian 12 tree from $mirror"
  fi
  rm -rf "$fresh/tree/var/cache/apt/archives/"*.deb
  tar -C "$fresh/tree" --numeric-owner -cf "$fresh/base.tar" .
  mv "$fresh/base.tar" "$base"
  rm -rf --one-file-system "$fresh"
  # Trees of older archive states are of no more use.
  find "$cache" -maxdepth 1 -name 'bookworm-minbase-*.tar' ! -name "$key.tar" -delete
  say "debootstrap: done"
fi

# ---- A fresh copy of the pristine tree with the clone's tracked files ----
run_dir=$(mktemp -d "$cache/run.XXXXXX")
# The mounts live in the child's own mount namespace, so nothing is mounted here when this
# removes the tree, even after a killed run.
trap 'rm -rf --one-file-system "$run_dir"' EXIT
root=$run_dir/root
log=$run_dir/steps.log
mkdir "$root"
tar -C "$root" --numeric-owner -xpf "$base"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# dpkg without a sync after every file: a throw-away tree needs no crash safety, and unpacking
# is most of the time of a warm run.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/dwellmark-check-unsafe-io"
# apt in the chroot downloads as its own _apt user into the shared package cache.
apt_uid=$(awk -F: '$1 == "_apt" { print $3 }' "$root/etc/passwd")
[ -n "$apt_uid" ] && chown "$apt_uid" "$cache/apt-archives/partial"
# The clone lies in root's home, closed to other users as a new root's clone is, so the
# commands are shown to need no folder that others can read.
chmod 700 "$root/root"
mkdir -p "$root/root/dwellmark"
git -c safe.directory='*' -C "$source_dir" ls-files -z |
  tar -C "$source_dir" --null --ignore-failed-read -T - -cf - 2>/dev/null |
  tar -C "$root/root/dwellmark" -xf -
[ -x "$root/root/dwellmark/scripts/run" ] || fail "the clone's files were not copied into the chroot"
say "fresh tree of $key with the clone's tracked files"

status=0
DWELLMARK_CLEAN_DEBIAN_CACHE=$cache unshare --mount --propagation private \
  "$0" --in-namespace "$root" "$log" || status=$?
if [ "$status" -ne 0 ]; then
  # Keep the log: the tree goes, the reason should not.
  cp "$log" "$cache/last-failure.log" 2>/dev/null && echo "clean-debian: log kept in $cache/last-failure.log" >&2
  exit "$status"
fi
rm -f "$cache/last-failure.log"
say "passed: install-deps, build, package, apt-get install and a start on Xvfb in $((SECONDS - started))s"
