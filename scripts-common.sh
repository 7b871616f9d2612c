# Shared by run.sh and test.sh: installs what the build needs when it is missing.
# Debian 12 packages only; run as root on a fresh machine.

QV_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev qt6-serialport-dev qt6-qpa-plugins
  qt6-image-formats-plugins qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgif-dev zlib1g-dev libjpeg62-turbo-dev
  fonts-unifont fonts-wqy-zenhei fonts-arphic-uming fonts-liberation fontconfig
  libquazip1-qt6-dev libreoffice-writer-nogui libreoffice-calc-nogui
)

qv_install_packages() {
  local missing=()
  for pkg in "${QV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
      echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
      return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}
