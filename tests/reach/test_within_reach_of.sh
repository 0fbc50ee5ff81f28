#!/usr/bin/env bash
# within-reach-of against a clone in a private folder, as mktemp -d and a private home make it:
# the unprivileged user reads the sources and runs the build at their own paths (also through a
# link inside the private folder), sees nothing else of that folder, and root's writes in the
# build land in the real one; the folders' modes stay as they were, and no mount shows outside
# the command. A clone that is itself closed to others is refused with a clear message, and paths
# the user reaches already run the command as it is. Needs root, to act as another user.
set -u
reach="$(dirname "$(readlink -f "$0")")/within-reach-of"
user=nobody
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
if [ "$(id -u)" -ne 0 ]; then
  echo "FAIL: acting as another user needs root" >&2
  exit 1
fi
as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --)

top=$(mktemp -d /tmp/dwellmark-reach-test.XXXXXX)
trap 'rm -rf "$top"' EXIT
# $top (0700, as mktemp -d makes it) / home (0700, a private home) / projects / clone, with a
# build inside the clone and a link to the clone beside it.
home="$top/home"
clone="$home/projects/clone"
mkdir -p "$clone/build/tests" "$clone/private"
chmod 700 "$home" "$clone/private"
echo tracked >"$clone/tracked.txt"
: >"$clone/build/CMakeCache.txt"
printf '#!/bin/sh\necho built program ran\n' >"$clone/build/tests/program"
chmod 755 "$clone/build/tests/program"
echo secret >"$home/notes.txt"
chmod 644 "$home/notes.txt"
ln -s projects/clone "$home/alias"
modes() { stat -c '%n %a %U' "$top" "$home" "$clone" "$clone/private"; }
modes_before=$(modes)

"${as_user[@]}" cat "$clone/tracked.txt" >/dev/null 2>&1 &&
  fail "the fixture is not private: $user reads the clone without help"

# ---- The sources and, through the link, the build: nothing else of the private folder ----
# The build named in a list in the environment, as the tiers name their program folder.
out=$(REACH_TEST_PATHS="/nowhere:$home/alias/build/tests/program" \
  "$reach" --paths-in-env REACH_TEST_ "$user" "$clone" -- /bin/sh -c '
  top=$1 home=$2 clone=$3 user=$4 caller=$5
  shift 5
  [ "$WITHIN_REACH_OF" = "$user" ] || echo "no WITHIN_REACH_OF"
  # Root in the namespace writes into the build, as a test leaves its output there.
  echo written >"$clone/build/output.txt"
  grep -q " $top" "/proc/$caller/mountinfo" && echo "a mount shows outside the command"
  "$@" cat "$clone/tracked.txt"
  "$@" "$home/alias/build/tests/program"
  "$@" "$clone/build/tests/program"
  "$@" cat "$home/notes.txt" 2>/dev/null && echo "the rest of the private folder shows"
  "$@" ls "$clone/private" 2>/dev/null && echo "a private folder inside the clone opened"
  [ "$(stat -c %a "$clone")" = 755 ] || echo "the clone shows mode $(stat -c %a "$clone")"
' sh "$top" "$home" "$clone" "$user" "$$" "${as_user[@]}" 2>&1)
status=$?
expected="tracked
built program ran
built program ran"
[ "$status" -eq 0 ] || fail "within-reach-of ended with $status: $out"
[ "$out" = "$expected" ] || fail "in the namespace: $out"
[ "$(cat "$clone/build/output.txt" 2>/dev/null)" = written ] ||
  fail "root's write in the build did not reach the real build"
[ "$(modes)" = "$modes_before" ] || fail "modes changed: $(modes)"
grep -q " $top" /proc/self/mountinfo && fail "a mount is left on $top"
"${as_user[@]}" cat "$clone/tracked.txt" >/dev/null 2>&1 &&
  fail "the clone stays reachable after the command"

# ---- A clone closed to others itself cannot be reached without changing it ----
closed="$home/closed-clone"
mkdir -m 700 "$closed"
out=$("$reach" "$user" "$closed" -- true 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "a closed clone: exit $status, not 1"
grep -qF "cannot reach $closed: $closed itself is closed to other users" <<<"$out" || fail "a closed clone: said '$out'"
[ "$(stat -c %a "$closed")" = 700 ] || fail "the closed clone's mode changed"

# ---- Paths the user reaches already: the command runs as it is, in the caller's namespace ----
own=$(readlink /proc/self/ns/mnt)
seen=$("$reach" "$user" /usr/share -- readlink /proc/self/ns/mnt 2>&1)
[ "$seen" = "$own" ] || fail "a reachable path still ran in another mount namespace: $seen vs $own"

# ---- The command's exit code comes back ----
"$reach" "$user" "$clone" -- sh -c 'exit 7'
status=$?
[ "$status" -eq 7 ] || fail "the command's exit code 7 came back as $status"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "within-reach-of: a clone in a private folder reached at its own paths, nothing else shown, nothing changed"
