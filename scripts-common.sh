# Shared by run.sh and test.sh: installs what the build needs when it is missing.
# Debian 12 packages only; run as root on a fresh machine.
#
# Every name here must be a real package, not one that another package only
# provides: dpkg never reports a provided name as installed, so it would be
# "missing" on every run and each start would call apt-get (and stop a user
# who is not root on a complete machine).

QV_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins
  qt6-image-formats-plugins qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgif-dev zlib1g-dev libjpeg62-turbo-dev
  fonts-unifont fonts-wqy-zenhei fonts-arphic-uming fonts-liberation fontconfig
  libquazip1-qt6-dev libreoffice-writer-nogui libreoffice-calc-nogui
)

# Prints the packages of QV_PACKAGES that are not installed, one a line.
qv_missing_packages() {
  local pkg
  for pkg in "${QV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}

qv_install_packages() {
  local missing
  mapfile -t missing < <(qv_missing_packages)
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
