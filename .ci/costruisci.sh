# CMake builds, sourced by .ci/compilatori, .ci/libcxx, .ci/incrociata,
# .ci/sanitizers, .ci/fuzz, .ci/windows, bench/avvio and bench/confronta:
#   costruisci DIR [OPTION...]
#       configures the build folder DIR from the top of the tree with the
#       CMake OPTIONs, then builds all of it on every CPU; make's -k gives
#       every file's errors and warnings at once, not just the first file's
#   costruisci_coppia DIR LDFLAGS [OPTION...]
#       the program alone (no tests) built twice as costruisci builds it: in
#       DIR/condiviso with the C++ runtime shared, as the program ships, and
#       in DIR/statico with libstdc++ and libgcc linked in; LDFLAGS are the
#       link flags of both. Fails unless the first loads the shared runtime
#       and the second does not.
# shellcheck shell=bash

costruisci() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null || return
    cmake --build "$dir" -j "$(nproc)" -- -k
}

costruisci_coppia() {
    local dir=$1 ldflags=$2
    shift 2
    costruisci "$dir/condiviso" -DBUILD_TESTING=OFF -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null &&
        costruisci "$dir/statico" -DBUILD_TESTING=OFF \
            -DCMAKE_EXE_LINKER_FLAGS="$ldflags -static-libstdc++ -static-libgcc" "$@" >/dev/null || return
    readelf -d "$dir/condiviso/telequiz" | grep -q 'NEEDED.*libstdc++' ||
        { echo "$(basename "$0"): $dir/condiviso/telequiz does not load the shared C++ runtime" >&2; return 1; }
    ! readelf -d "$dir/statico/telequiz" | grep -q 'NEEDED.*libstdc++' ||
        { echo "$(basename "$0"): $dir/statico/telequiz still loads the shared C++ runtime" >&2; return 1; }
}
