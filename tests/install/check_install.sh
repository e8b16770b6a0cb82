#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what an operator gets:
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tarrowind-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tarrowind bin/tarrowind-server share/tarrowind/images/add.png \
    share/doc/tarrowind/examples/tarrowind-server.conf share/doc/tarrowind/fonts/fonts-dejavu-core/copyright \
    lib/systemd/system/tarrowind-server.service lib/sysusers.d/tarrowind.conf; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/tarrowind-server" ] || fail "bin/tarrowind-server is not a program"
[ ! -e "$prefix/share/tarrowind/images/.stamp" ] || fail "the build's stamp file is installed"

# The installed programs run from the prefix, and the app finds its pictures there.
"$prefix/bin/tarrowind-server" --version | grep -q '^tarrowind-server ' || fail "the installed server does not run"
documents=$(mktemp -d "${TMPDIR:-/tmp}/tarrowind-documents-XXXXXX")
app_output=$("$prefix/bin/tarrowind" --offscreen --url http://127.0.0.1:1/tarrowind --documents "$documents" 2>&1 || true)
rm -rf "$documents"
if grep -q "no images folder" <<<"$app_output"; then fail "the installed app does not find its pictures: $app_output"; fi

unit="$prefix/lib/systemd/system/tarrowind-server.service"
grep -q "^ExecStart=$prefix/bin/tarrowind-server " "$unit" || fail "the unit does not start the installed server"
for setting in User=tarrowind StateDirectory=tarrowind StandardOutput=journal Restart=on-failure NoNewPrivileges=yes ProtectSystem=strict; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
if command -v systemd-analyze >/dev/null 2>&1; then
  if ! verdict=$(systemd-analyze verify "$unit" 2>&1) || [ -n "$verdict" ]; then
    fail "systemd-analyze verify: $verdict"
  fi
  # Exposure 2.0 or below is what systemd calls well hardened.
  systemd-analyze security --offline=yes --threshold=20 "$unit" >/dev/null 2>&1 || fail "the unit's exposure is above 2.0 (systemd-analyze security)"
else
  echo "systemd-analyze is not installed: the unit's syntax was not verified"
fi

if [ "$failures" -eq 0 ]; then echo "install layout: all checks passed"; fi
exit $(( failures > 0 ))
