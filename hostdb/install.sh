#!/usr/bin/env bash
# Installs or upgrades the transfer order module's objects in an existing host database:
#   install.sh DBNAME      apply every version of install/passos not yet recorded in DBNAME
#   install.sh --steps     list the step files of every version, one a line
# The database must already hold the host's schemas. The host's own rows are never written; the
# module's own rows are: the version record and the totals it keeps per order (filled from the
# orders). Each version's steps run in one transaction that takes the installers' lock, finds the
# version not yet recorded in morva.transferencia_versao and records it, so a failing step leaves
# the database as it was, and a second run, even one started at the same moment, waits and then
# finds nothing to do. uninstall.sh takes the module out again. Connection from the PG*
# environment, as a superuser (the steps create roles and mark comparison functions leakproof).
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
# One session installs: it holds the installers' lock from its start to its end, so a second
# installer started at once waits and then finds every version recorded. Each version runs in a
# transaction of its own that records it in morva.transferencia_versao, and only when it is not
# recorded yet. The session says what it does with psql's \echo, which writes past the \o that
# silences the steps' own results.
script() {
  local v f files
  echo "\\o /dev/null"
  echo "SET client_min_messages = warning;"
  echo "SELECT pg_advisory_lock(hashtext('transferencia: instalação'));"
  for v in $all_versions; do
    files=$(steps "$v")
    echo "BEGIN;"
    echo "CREATE TABLE IF NOT EXISTS morva.transferencia_versao (
            versao        text PRIMARY KEY,
            instalada_em  timestamptz NOT NULL DEFAULT clock_timestamp(),
            instalada_por text NOT NULL DEFAULT session_user);"
    echo "SELECT EXISTS (SELECT 1 FROM morva.transferencia_versao WHERE versao = '$v') AS presente \\gset"
    echo "\\if :presente"
    echo "ROLLBACK;"
    echo "\\else"
    echo "\\echo instalando $v"
    while IFS= read -r f; do echo "\\i '${f//\'/\'\'}'"; done <<<"$files"
    echo "INSERT INTO morva.transferencia_versao (versao) VALUES ('$v');"
    echo "COMMIT;"
    echo "\\echo instalada $v"
    echo "\\endif"
  done
}

# Every step file is there before anything runs.
for v in $all_versions; do steps "$v" >/dev/null; done
commands=$(script)
status=0
out=$(run_psql -f - <<<"$commands" 2>&1) || status=$?
installing=
while IFS= read -r line; do
  case $line in
    "instalando "*) installing=${line#instalando } ;;
    "instalada "*) echo "install: version ${line#instalada } installed in $db" >&2; installing= ;;
    *) printf '%s\n' "$line" >&2 ;;
  esac
done <<<"$out"
if [ "$status" != 0 ]; then
  echo "install: version ${installing:-?} not installed; $db keeps the versions it had before it" >&2
  exit 1
fi
if ! grep -q '^instalada ' <<<"$out"; then
  echo "install: $db already has every version ($(run_psql -At -c "SELECT string_agg(versao, ' ' ORDER BY instalada_em) FROM morva.transferencia_versao")); nothing to do" >&2
fi
