#!/usr/bin/env bash
# The host database installer on a database that holds only the host's schema and data: a step
# failing midway leaves the database as it was; the installation adds every object of its steps
# and writes no data row; a second run changes nothing; a later version upgrades in place.
#   test_hostdb_install.sh HOSTDB_DIR      (server from MORVA_DB_HOST, MORVA_DB_PORT, MORVA_DB_ADMIN_USER)
set -uo pipefail
hostdb=$1
if [ -z "${MORVA_DB_HOST:-}" ]; then
  echo "SKIP: no test database (run through ./test)"
  exit 77
fi
export PGHOST=$MORVA_DB_HOST PGPORT=${MORVA_DB_PORT:-5432} PGUSER=${MORVA_DB_ADMIN_USER:-postgres}
db=test_install_$$
work=$(mktemp -d)
cleanup() { dropdb --if-exists "$db" >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
sql() { psql -X -q -At -v ON_ERROR_STOP=1 -d "$db" -c "$1"; }

host_schemas="'morva', 'morva_fis', 'morva_fin', 'morva_ven', 'morva_mat', 'morva_pcp'"

# Every row of every host table and every sequence's position: count and checksum per table. The
# module's own tables in the host's schemas (its version record, the totals it keeps per order) are
# not the host's data.
data_snapshot() {
  psql -X -q -At -v ON_ERROR_STOP=1 -d "$db" <<SQL
SELECT format('SELECT %L, count(*), md5(coalesce(string_agg(t::text, E''\\n'' ORDER BY t::text), '''')) FROM %s t',
              c.oid::regclass, c.oid::regclass)
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind IN ('r', 'p') AND n.nspname IN ($host_schemas) AND c.relname NOT IN ('transferencia_versao', 'ordem_transferencia_total')
 ORDER BY 1 \gexec
SELECT format('SELECT %L, last_value, is_called FROM %s', c.oid::regclass, c.oid::regclass)
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind = 'S' AND n.nspname IN ($host_schemas)
 ORDER BY 1 \gexec
SQL
}

# What the installer may add or change: schemas and their rights, routines, triggers, policies,
# table and column rights, row-level security switches, leakproof marks, the version record.
catalog_snapshot() {
  psql -X -q -At -v ON_ERROR_STOP=1 -d "$db" <<SQL
SELECT 'schema', nspname, nspacl FROM pg_namespace WHERE nspname NOT LIKE 'pg\_%' ORDER BY 2;
SELECT 'routine', p.oid::regprocedure, md5(pg_get_functiondef(p.oid)), p.proacl, p.proleakproof
  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND p.prokind IN ('f', 'p') ORDER BY 2;
SELECT 'leakproof', oid::regprocedure FROM pg_proc WHERE proleakproof ORDER BY 2;
SELECT 'trigger', tgrelid::regclass, pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal ORDER BY 2, 3;
SELECT 'policy', polrelid::regclass, polname, polcmd, pg_get_expr(polqual, polrelid),
       pg_get_expr(polwithcheck, polrelid), polroles::regrole[] FROM pg_policy ORDER BY 2, 3;
SELECT 'table', c.oid::regclass, c.relkind, c.relacl, c.relrowsecurity, c.relforcerowsecurity
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') ORDER BY 2;
SELECT 'column', attrelid::regclass, attname, attacl FROM pg_attribute WHERE attacl IS NOT NULL ORDER BY 2, 3;
SQL
  [ "$(sql "SELECT to_regclass('morva.transferencia_versao') IS NOT NULL")" = f ] ||
    sql "SELECT 'version', versao, instalada_em FROM morva.transferencia_versao ORDER BY 2"
}

# The objects the steps of the installer in DIR create, each checked in the database; prints the
# missing ones.
missing_objects() {
  local dir=$1 files
  files=$("$dir/install.sh" --steps) || return 1
  # shellcheck disable=SC2086
  perl -0777 -ne '
    s/--[^\n]*//g;
    print "schema $1\n" while /CREATE SCHEMA (?:IF NOT EXISTS )?(\w+)/g;
    print "routine $1\n" while /CREATE (?:OR REPLACE )?FUNCTION ([\w.]+)\s*\(/g;
    print "policy $1 $2\n" while /CREATE POLICY (\w+) ON ([\w.]+)/g;
    print "trigger $1 $2\n" while /CREATE (?:OR REPLACE )?TRIGGER (\w+)\s.*?\sON ([\w.]+)/gs;
    print "role $1\n" while /CREATE ROLE (\w+)/g;
  ' $files | sort -u | while read -r kind name table; do
    case $kind in
      schema) q="SELECT to_regnamespace('$name') IS NOT NULL" ;;
      routine) q="SELECT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                                 WHERE n.nspname || '.' || p.proname = '$name')" ;;
      policy) q="SELECT EXISTS (SELECT 1 FROM pg_policy WHERE polname = '$name' AND polrelid = to_regclass('$table'))" ;;
      trigger) q="SELECT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = '$name' AND tgrelid = to_regclass('$table'))" ;;
      role) q="SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$name')" ;;
    esac
    [ "$(sql "$q")" = t ] || echo "$kind $name $table"
  done
}

# A copy of the host database scripts with one more step file, for a step that fails or a version
# that comes later.
copy_with_step() {
  local copy=$1 file=$2 text=$3
  cp -r "$hostdb" "$copy"
  printf '%s\n' "$text" >"$copy/$file"
}

"$hostdb/load.sh" --host-only "$db" || { echo "FAIL: host schema and seed do not load"; exit 1; }
[ "$(sql "SELECT to_regnamespace('pkg_ordem_transferencia') IS NULL AND to_regclass('morva.transferencia_versao') IS NULL")" = t ] &&
  pass "a host-only database holds no module object" || fail "the host-only load brought module objects"
data_before=$(data_snapshot)
catalog_before=$(catalog_snapshot)
[ "$(grep -c '^morva_pcp.ordem_transferencia|' <<<"$data_before")" = 1 ] && [ -n "$(sql "SELECT 1 FROM morva_pcp.ordem_transferencia LIMIT 1")" ] &&
  pass "the snapshot covers the orders" || fail "the snapshot misses the orders"

# A step failing after the first steps created schemas, routines and grants.
copy_with_step "$work/failing" routines/055_falha.sql "SELECT 1 / 0;"
if out=$("$work/failing/install.sh" "$db" 2>&1); then
  fail "the installer reported success with a failing step"
else
  grep -q "055_falha.sql" <<<"$out" && grep -q "not installed" <<<"$out" &&
    pass "the failing step is named and the installation refused" || fail "unclear failure report: $out"
fi
[ "$(catalog_snapshot)" = "$catalog_before" ] && pass "after the failed step the database objects are as before" ||
  fail "the failed installation left objects behind: $(diff <(echo "$catalog_before") <(catalog_snapshot) | head -20)"
[ "$(data_snapshot)" = "$data_before" ] && pass "after the failed step the data are as before" ||
  fail "the failed installation changed data"

# The installation.
if "$hostdb/install.sh" "$db"; then pass "the installer succeeds"; else fail "the installer failed"; fi
missing=$(missing_objects "$hostdb")
[ -z "$missing" ] && pass "every object of the steps is present" || fail "missing after installation: $missing"
[ "$(sql "SELECT has_table_privilege('morva_user', 'morva_pcp.ordem_transferencia', 'INSERT')
          AND has_function_privilege('morva_user', 'pkg_ordem_transferencia.liberar_ordem_transferencia(numeric, text)', 'EXECUTE')
          AND (SELECT proleakproof FROM pg_proc WHERE oid = 'pg_catalog.numeric_eq(numeric, numeric)'::regprocedure)
          AND (SELECT relrowsecurity FROM pg_class WHERE oid = 'morva_pcp.ordem_transferencia'::regclass)")" = t ] &&
  pass "grants, leakproof marks and row-level security are in place" || fail "grants, marks or row security missing"
versions=$(awk '!/^#/ && NF == 2 && !seen[$1]++ { print $1 }' "$hostdb/install/passos" | paste -sd ' ')
[ "$(sql "SELECT string_agg(versao, ' ' ORDER BY instalada_em) FROM morva.transferencia_versao")" = "$versions" ] &&
  pass "versions $versions are recorded" || fail "the recorded versions are not $versions"
[ "$(sql "SELECT count(*) FROM morva_pcp.ordem_transferencia o JOIN morva_pcp.ordem_transferencia_total t
          USING (id_ordem_transferencia, codigo_empresa) WHERE t.valor_total > 0 OR NOT EXISTS
          (SELECT 1 FROM morva_pcp.ordem_transferencia_item i WHERE i.id_ordem_transferencia = o.id_ordem_transferencia)")" = \
  "$(sql "SELECT count(*) FROM morva_pcp.ordem_transferencia")" ] &&
  pass "every order has its totals" || fail "orders without their totals"
[ "$(data_snapshot)" = "$data_before" ] && pass "the installation wrote no data row" ||
  fail "the installation changed data: $(diff <(echo "$data_before") <(data_snapshot) | head -20)"

# Run again: nothing changes, not even the record of the installation.
catalog_installed=$(catalog_snapshot)
if out=$("$hostdb/install.sh" "$db" 2>&1) && grep -q "nothing to do" <<<"$out"; then
  pass "a second run has nothing to do"
else
  fail "second run: $out"
fi
[ "$(catalog_snapshot)" = "$catalog_installed" ] && [ "$(data_snapshot)" = "$data_before" ] &&
  pass "a second run changes nothing" || fail "a second run changed the database"

# A later version: only its own step runs, on top of what is installed.
copy_with_step "$work/later" install/900_depois.sql \
  "CREATE OR REPLACE FUNCTION pkg_morva.versao_depois() RETURNS text LANGUAGE sql AS \$\$ SELECT 'depois' \$\$;"
echo "99.0.0 install/900_depois.sql" >>"$work/later/install/passos"
if "$work/later/install.sh" "$db" 2>/dev/null &&
  [ "$(sql "SELECT pkg_morva.versao_depois() || ' ' || string_agg(versao, ' ' ORDER BY instalada_em) FROM morva.transferencia_versao")" = "depois $versions 99.0.0" ]; then
  pass "a later version is added in place"
else
  fail "the later version was not installed in place"
fi
[ "$(data_snapshot)" = "$data_before" ] && pass "the upgrade wrote no data row" || fail "the upgrade changed data"

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
