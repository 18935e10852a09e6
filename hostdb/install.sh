#!/usr/bin/env bash
# Installs or upgrades the transfer order module's objects in an existing host database:
#   install.sh DBNAME      apply every version of install/passos not yet recorded in DBNAME
#   install.sh --steps     list the step files of every version, one a line
# The database must already hold the host's schemas; their data rows are never written (the
# module's own tables, such as the totals it keeps per order, are filled from them). Each
# version's steps run in one transaction that also records the version in
# morva.transferencia_versao, so a failing step leaves the database as it was and a second run
# finds nothing to do. Connection from the PG* environment, as a superuser (the steps create
# roles and mark comparison functions leakproof).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
manifest=$here/install/passos

usage() {
  echo "usage: $0 DBNAME | --steps" >&2
  exit 2
}

# versions: the manifest's versions, in their order.
versions() {
  local v
  for v in $(awk '!/^#/ && NF == 2 && !seen[$1]++ { print $1 }' "$manifest"); do
    [[ $v =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "install: bad version $v in $manifest" >&2; return 1; }
    echo "$v"
  done
}

# steps VERSION: the files of one version, patterns expanded in name order.
steps() {
  local pattern f
  for pattern in $(awk -v v="$1" '!/^#/ && NF == 2 && $1 == v { print $2 }' "$manifest"); do
    for f in "$here"/$pattern; do
      [ -f "$f" ] || { echo "install: step $pattern of version $1 not found" >&2; return 1; }
      echo "$f"
    done
  done
}

[ $# -eq 1 ] || usage
all_versions=$(versions)
if [ "$1" = --steps ]; then
  for v in $all_versions; do steps "$v"; done
  exit 0
fi
db=$1
[[ $db != -* ]] || usage

run_psql() { psql -X -q -v ON_ERROR_STOP=1 -d "$db" "$@"; }

if [ "$(run_psql -At -c "SELECT to_regnamespace('morva') IS NOT NULL")" != t ]; then
  echo "install: database $db holds no host schema (morva); load the host's database first" >&2
  exit 1
fi
installed=
if [ "$(run_psql -At -c "SELECT to_regclass('morva.transferencia_versao') IS NOT NULL")" = t ]; then
  installed=$(run_psql -At -c "SELECT string_agg(versao, ' ' ORDER BY instalada_em) FROM morva.transferencia_versao")
fi

done_any=
for v in $all_versions; do
  if [[ " $installed " == *" $v "* ]]; then continue; fi
  args=(-c "SET LOCAL client_min_messages = warning;
            SELECT pg_advisory_xact_lock(hashtext('transferencia: instalação'));
            CREATE TABLE IF NOT EXISTS morva.transferencia_versao (
              versao        text PRIMARY KEY,
              instalada_em  timestamptz NOT NULL DEFAULT clock_timestamp(),
              instalada_por text NOT NULL DEFAULT session_user);")
  files=$(steps "$v")
  while IFS= read -r f; do args+=(-f "$f"); done <<<"$files"
  args+=(-c "INSERT INTO morva.transferencia_versao (versao) VALUES ('$v')")
  if ! run_psql --single-transaction "${args[@]}" >/dev/null; then
    echo "install: version $v not installed; database $db is as it was" >&2
    exit 1
  fi
  echo "install: version $v installed in $db" >&2
  done_any=1
done
[ -n "$done_any" ] || echo "install: $db already has every version (${installed:-none}); nothing to do" >&2
