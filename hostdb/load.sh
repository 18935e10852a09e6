#!/usr/bin/env bash
# Creates database NAME and loads the host database into it: schema, routines, then the demo group.
# Connection comes from the PG* environment (a superuser).
set -euo pipefail
name=$1
here=$(cd "$(dirname "$0")" && pwd)
createdb "$name"
for f in "$here"/schema/*.sql "$here"/routines/*.sql "$here"/seed/*.sql; do
  [ -e "$f" ] || continue
  psql -q -X -v ON_ERROR_STOP=1 -d "$name" -f "$f" >/dev/null
done
