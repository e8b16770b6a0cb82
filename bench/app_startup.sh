#!/bin/sh
# Instructions the app runs from start-up to the login scene, and to a dealt table screen (a guest
# starts a game against the computer and opens it), counted by callgrind on the Release build
# against a Release server on loopback.
#   bench/app_startup.sh [BUILD_DIR]      (default build/release; needs valgrind)
# ./dev bench builds the Release targets first; by hand:
#   cmake --build --preset release --target tarrowind tarrowind-server
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if ! command -v valgrind >/dev/null; then
  echo "app start-up: valgrind is not installed; skipped"
  exit 0
fi

"$build/tarrowind-server" --listen 127.0.0.1:0 --db "$work/server.db" >"$work/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do
  grep -q listening "$work/server.out" && break
  sleep 0.1
done
url=$(sed -n 's/.*listening on \(http[^ ;,]*\).*/\1/p' "$work/server.out")

cat >"$work/login.script" <<'EOF'
idle
expect "Play As Guest"
EOF
cat >"$work/table.script" <<'EOF'
idle
tap "Play As Guest"
idle
tap add
idle
tap "Random Opponent"
idle
tap "Create Game"
idle
tap "vs Computer"
idle
scene
EOF

count() {
  name=$1
  mkdir -p "$work/$name.docs"
  valgrind --tool=callgrind --callgrind-out-file="$work/$name.cg" \
    "$build/tarrowind" --offscreen --documents "$work/$name.docs" --url "$url" --script "$work/$name.script" \
    >"$work/$name.out" 2>"$work/$name.err" || { cat "$work/$name.out" "$work/$name.err"; exit 1; }
  sed -n 's/^summary: *//p' "$work/$name.cg"
}

login=$(count login)
table=$(count table)
printf 'app start-up to the login scene   %6.1f M instructions\n' "$(echo "$login / 1000000" | bc -l)"
printf 'app start-up to a dealt table     %6.1f M instructions (%s)\n' "$(echo "$table / 1000000" | bc -l)" \
  "$(tail -n 1 "$work/table.out")"
