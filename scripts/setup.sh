# Shared set-up of scripts/run, scripts/test and scripts/bench: installs the Debian packages
# that are missing, then configures a build folder. Sourced, not run.
set -euo pipefail

KALVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KALVANE_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
    libqt6svg6 qt6-qpa-plugins libgl-dev libx11-dev fonts-dejavu-core xdg-utils
    libtidy-dev)
# dpkg-shlibdeps, through which scripts/package computes the package's dependencies.
KALVANE_PACKAGES+=(dpkg-dev)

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
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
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
