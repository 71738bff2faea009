#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the demo need, and the npm
# tools the tests take from the registry (tools/npm-tools, into build/npm-tools).
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libicu-dev nlohmann-json3-dev
  libgtk-4-dev libwebkitgtk-6.0-dev  # the GTK 4 backend
  libx11-dev libxi-dev libglib2.0-dev libenchant-2-dev
  libgnutls28-dev  # the user's certificates on smart cards (GnuTLS's PKCS#11 layer)
  # spell checking (enchant's hunspell provider and its dictionaries)
  libenchant-2-2 hunspell-en-gb hunspell-en-us
  # the web processes' sandbox
  bubblewrap xdg-dbus-proxy
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev
  clang libclang-rt-14-dev
  xvfb openbox xdotool wmctrl x11-utils imagemagick dbus dbus-x11 procps xclip openssl iproute2
  mutter icewm fluxbox  # window managers unlike openbox, for the window-manager cases
  nodejs poppler-utils
  python3-gi gir1.2-glib-2.0  # the tray host of the menu and tray tests
  softhsm2 gnutls-bin p11-kit  # the client certificate tests' smart card (a SoftHSM token, p11tool)
  at-spi2-core gir1.2-atspi-2.0  # the accessibility bus and the screen-reader client of the accessibility tests and the prompts' names
  libatk-adaptor  # GTK 3's accessibility bridge, for what a screen reader sees of the prompts
  xdg-desktop-portal-dev  # the desktop portal's interfaces, for the Wayland shortcuts
  # the hospital network test: GNOME's proxy settings (gsettings on dconf) with a PAC file, whose
  # script only libproxy's WebKit plugin runs (GLib's PAC runner uses libproxy)
  libglib2.0-bin dconf-gsettings-backend dconf-service gsettings-desktop-schemas glib-networking-services
  libproxy1-plugin-webkit
  # packaging checks
  dpkg-dev file desktop-file-utils libxml2-utils librsvg2-bin
  lintian devscripts appstream man-db groff-base gzip libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii'; then
    missing+=("$p")
  fi
done

# npm: Debian's package, unless the installed Node.js brings its own (NodeSource's does, and
# conflicts with Debian's npm).
if ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The TypeScript compiler for the site client's package test, into build/ (never committed).
"$(dirname "$0")/npm-tools/install.sh"
