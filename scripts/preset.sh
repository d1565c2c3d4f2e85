# Sourced by the scripts, with $root set: the CMake preset they use
# (DOCKEL_PRESET: dev, release or sanitize; dev by default) and its build folder
# (DOCKEL_BUILD_DIR, else the preset's own: build/ for dev, build-<preset>/ for
# the others, as CMakePresets.json names them).
preset=${DOCKEL_PRESET:-dev}
case "$preset" in
  dev) build=${DOCKEL_BUILD_DIR:-$root/build} ;;
  release | sanitize) build=${DOCKEL_BUILD_DIR:-$root/build-$preset} ;;
  *) echo "unknown DOCKEL_PRESET '$preset' (dev, release or sanitize)" >&2; exit 2 ;;
esac
