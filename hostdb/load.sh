#!/usr/bin/env bash
# Creates database NAME as the demo group's host database: the host's schema and data (schema/,
# seed/), the module installed into it as into any host database (install.sh), then what the
# demo group's clerks did with the module (demo/).
#   load.sh NAME              the whole demo database
#   load.sh --host-only NAME  the host's schema and data alone, as a host database stands before
#                             the module is installed
# Connection comes from the PG* environment (a superuser).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host_only=
if [ "${1:-}" = --host-only ]; then host_only=1; shift; fi
[ $# -eq 1 ] || { echo "usage: $0 [--host-only] NAME" >&2; exit 2; }
name=$1

run_file() { psql -q -X -v ON_ERROR_STOP=1 -d "$name" -c 'SET client_min_messages = warning' -f "$1" >/dev/null; }

# The installer's steps that stand among the schema files are the module's, not the host's.
module_steps=$("$here/install.sh" --steps)
createdb "$name"
for f in "$here"/schema/*.sql "$here"/seed/*.sql; do
  [ -e "$f" ] || continue
  grep -qxF "$f" <<<"$module_steps" || run_file "$f"
done
[ -z "$host_only" ] || exit 0
"$here/install.sh" "$name"
for f in "$here"/demo/*.sql; do
  run_file "$f"
done
