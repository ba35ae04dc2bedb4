# Sourced by tools/run.sh, tools/test.sh and bench/run.sh: the one way the
# build folders are configured, so that each command reuses what another
# built (a different flag would make cmake rebuild the tree).
#   kvr_configure DIR [extra cmake arguments...]
# Every build treats compiler warnings as errors (KVR_WERROR).
kvr_configure() {
  kvr_configure_dir=$1
  shift
  cmake -S "$root" -B "$kvr_configure_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_WERROR=ON \
    "$@" >/dev/null
}
