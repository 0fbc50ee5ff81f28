# Shared settings of the Windows cross build, sourced by scripts/build-windows and its helpers.
# The libraries built for Windows (PCRE2, Qt, GoogleTest) live in a cache outside the clone, one
# folder per version and options, so every clone and every later run on the machine reuses them.

windows_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
windows_toolchain=$windows_root/cmake/mingw-w64-x86_64.cmake
windows_triple=x86_64-w64-mingw32

if [ -n "${DWELLMARK_WINDOWS_CACHE:-}" ]; then
  windows_cache=$DWELLMARK_WINDOWS_CACHE
elif [ "$(id -u)" -eq 0 ]; then
  windows_cache=/var/cache/dwellmark/windows
else
  windows_cache=${XDG_CACHE_HOME:-$HOME/.cache}/dwellmark/windows
fi

# What a built library depends on besides its own source and options: the compilers (by their
# package's version) and the toolchain file's revision. The toolchain file itself is not
# hashed, so that a change of its comments or of what only Dwellmark's own build reads keeps
# the cache; raise the revision when a change must rebuild the libraries.
windows_toolchain_revision=1
windows_compilers() {
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    2>/dev/null || echo "compilers not installed"
  echo "toolchain revision $windows_toolchain_revision"
}

# The short hash of the given texts and files and of the compilers, naming a cache folder by
# what went into it.
windows_key() {
  local item
  for item in "$(windows_compilers)" "$@"; do
    if [ -f "$item" ]; then cat "$item"; else printf '%s\n' "$item"; fi
  done | sha256sum | cut -c1-12
}

# Holds an exclusive lock on FILE for the rest of the calling script, so two runs building the
# same folder wait for each other instead of writing into it together.
windows_lock() {
  mkdir -p "$(dirname "$1")"
  exec 9>"$1"
  if ! flock -n 9; then
    echo "${0##*/}: waiting for another run that holds $1"
    flock 9
  fi
}
