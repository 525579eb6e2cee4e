# Shared set-up of scripts/run, scripts/test and scripts/bench: installs the Debian packages
# that are missing, then configures a build folder. Sourced, not run.
set -euo pipefail

KALVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KALVANE_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
    libqt6svg6 qt6-qpa-plugins libgl-dev libx11-dev fonts-dejavu-core xdg-utils
    libtidy-dev)
# The editor's default font and the conversions' examples name "Courier New" and "Times New
# Roman"; these are their metric-compatible free faces, so that pages look as intended.
KALVANE_PACKAGES+=(fonts-liberation)
# dpkg-shlibdeps, through which scripts/package computes the package's dependencies, and the
# file program that CPack's dependency step runs on the binary.
KALVANE_PACKAGES+=(dpkg-dev file)

kalvane_install_packages() {
    local missing=()
    local p
    for p in "${KALVANE_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    # sudo resets the environment, so the front end is set on apt-get's side of it.
    local run=(env DEBIAN_FRONTEND=noninteractive)
    if [ "$(id -u)" -ne 0 ]; then
        run=(sudo "${run[@]}")
    fi
    "${run[@]}" apt-get update
    "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# kalvane_configure BUILD_DIR [cmake options...]
kalvane_configure() {
    local dir="$1"
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$KALVANE_ROOT" -B "$dir" -G Ninja "$@"
    fi
}

kalvane_jobs() {
    nproc 2>/dev/null || echo 2
}
