# Sourced by the scripts: folders and compiler cache settings shared by all of them.
SVK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$SVK_ROOT/build}"
# The cache lives outside the clone and hashes paths relative to it, so a fresh clone in another
# folder (as CI makes) still hits it: the base directory makes the paths of the compile commands
# relative, the current folder stays out of the hash, and the compiler writes paths relative to the
# clone into the objects (cmake/CompilerFlags.cmake).
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/root}/.cache/ccache}"
export CCACHE_BASEDIR="$SVK_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
JOBS="${JOBS:-$(nproc)}"

# Warnings are errors in every tree, a developer's as CI's: the compile lines are then the same, so
# that CI's build and a developer's serve each other from the cache (the flag is given each time, so
# that a build folder configured before keeps no other setting). The benchmarks' tree turns it off
# among its extra arguments (scripts/bench).
svk_configure() { # build-dir build-type [extra cmake args...]
  local dir="$1" type="$2"; shift 2
  cmake -S "$SVK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DSVK_SANDBOX_CA_DIR="$BUILD_DIR/sandbox-ca" -DSVK_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
}

# The sanitizers' tree (scripts/test-asan, scripts/fuzz-smoke; scripts/build-times --fuzz):
# clang with AddressSanitizer and UndefinedBehaviorSanitizer (a finding of either is fatal), and
# libFuzzer's coverage in every file. The sanitizer run's test programs and the fuzz targets are
# built in this one tree, so that the libraries both link compile once. Its tests start the suite
# tree's sandbox, a test helper that is not what this tree checks.
SVK_SANITIZE_DIR="${SVK_SANITIZE_DIR:-$SVK_ROOT/build-sanitize}"
svk_sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
SVK_SANITIZE_CMAKE_ARGS=(-DCMAKE_CXX_COMPILER=clang++ -DSVK_BUILD_FUZZ=ON
                         "-DCMAKE_CXX_FLAGS=$svk_sanitizers -fsanitize=fuzzer-no-link -fno-omit-frame-pointer"
                         "-DCMAKE_EXE_LINKER_FLAGS=$svk_sanitizers" "-DCMAKE_SHARED_LINKER_FLAGS=$svk_sanitizers"
                         "-DSVK_SANDBOX_PROGRAM=$BUILD_DIR/sandbox/sandbox")

svk_ctest() { # build-dir [ctest args...]
  # Runs CTest in the build folder as the suite runs everywhere: offscreen, with HOME and
  # XDG_RUNTIME_DIR in fresh temporary folders, on a private D-Bus session with an unlocked
  # gnome-keyring, in the customers' locale and a time zone far from UTC.
  local dir="$1"; shift
  (
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
    export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QT_QUICK_BACKEND=software
    # Where the customers are: the Norwegian locale (decimal comma), and a time zone far from UTC
    # (+14: its date runs a day ahead of UTC from 10:00 UTC on), so that neither slips onto the
    # wire or disk.
    export LANG=nb_NO.UTF-8 LC_ALL=nb_NO.UTF-8 TZ=Pacific/Kiritimati
    unset DISPLAY WAYLAND_DISPLAY
    cd "$dir"
    dbus-run-session -- bash -c '
      printf "svk-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
      ctest --output-on-failure --no-tests=error -j "'"$JOBS"'" "$@"' ctest "$@"
  )
}
