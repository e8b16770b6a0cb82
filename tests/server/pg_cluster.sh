#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for tests and benchmarks: pg_cluster.sh start|stop|restart FOLDER [durable]
# Listens only on a socket in FOLDER; the superuser is "tarrowind", trusted without a password.
# PostgreSQL refuses to run as root, so as root the cluster runs as the user "nobody".
set -euo pipefail

action=${1:?usage: pg_cluster.sh start|stop|restart FOLDER [durable]}
folder=${2:?usage: pg_cluster.sh start|stop|restart FOLDER [durable]}
durable=${3:-}
folder=$(realpath -m "$folder")
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/pg_ctl" ] || { echo "pg_cluster.sh: PostgreSQL's server programs are missing (Debian package postgresql)" >&2; exit 1; }

as_owner() {
  # The caller's folder may be closed to that user.
  cd /
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

case "$action" in
  start)
    stop_cluster
    rm -rf "$folder"
    mkdir -p "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$folder"
    chmod 0700 "$folder"
    as_owner "$bin/initdb" -D "$folder/data" -U tarrowind --auth=trust --locale=C -E UTF8 >"$folder/initdb.log" 2>&1 \
      || { cat "$folder/initdb.log" >&2; exit 1; }
    settings="-c listen_addresses= -k $folder -c max_connections=400 -c shared_buffers=128MB"
    # Tests need no durability; a benchmark that compares with SQLite's durable commits asks for it.
    [ "$durable" = durable ] || settings="$settings -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    as_owner "$bin/pg_ctl" -D "$folder/data" -o "$settings" -l "$folder/server.log" -w -t 60 start >/dev/null \
      || { cat "$folder/server.log" >&2; exit 1; }
    echo "postgresql:///postgres?host=$folder&user=tarrowind"
    ;;
  restart)
    # A fast shutdown, as an operator's restart does: every session is ended, then the same data comes back.
    as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w -t 60 restart >/dev/null \
      || { cat "$folder/server.log" >&2; exit 1; }
    ;;
  stop)
    stop_cluster
    rm -rf "$folder"
    ;;
  *)
    echo "usage: pg_cluster.sh start|stop|restart FOLDER [durable]" >&2
    exit 2
    ;;
esac
