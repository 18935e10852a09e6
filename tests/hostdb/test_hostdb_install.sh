#!/usr/bin/env bash
# The host database installer on a database that holds only the host's schema and data: a step
# failing midway leaves the database as it was; the installation adds every object of its steps
# and writes no host row; the host's own logins read and write as before; a second run changes
# nothing; a later version upgrades in place; the removal gives back the database as it was
# before the installation; two installers started together both succeed, one installs;
# grant.sh makes a login a clerk of its companies.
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
# Logins of the host that are not the module's, each with grants of its own: a reporting login
# that reads the orders, the shipping program that writes them, a clerk made by grant.sh.
reporting=relatorio_$$ shipping=expedicao_$$ clerk=balconista_$$
cleanup() {
  dropdb --if-exists "$db" >/dev/null 2>&1
  for login in "$reporting" "$shipping" "$clerk"; do
    psql -X -q -d postgres -c "DROP ROLE IF EXISTS $login" >/dev/null 2>&1
  done
  rm -rf "$work"
}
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

# What the installer may add or change (rights as they are in effect: no list and the owner's
# default list are the same rights): schemas and their rights, routines, triggers, policies,
# table and column rights, row-level security switches, leakproof marks, the version record.
catalog_snapshot() {
  psql -X -q -At -v ON_ERROR_STOP=1 -d "$db" <<SQL
SELECT 'schema', nspname, coalesce(nspacl, acldefault('n', nspowner)) FROM pg_namespace WHERE nspname NOT LIKE 'pg\_%' ORDER BY 2;
SELECT 'routine', p.oid::regprocedure, md5(pg_get_functiondef(p.oid)),
       coalesce(p.proacl, acldefault('f', p.proowner)), p.proleakproof
  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND p.prokind IN ('f', 'p') ORDER BY 2;
SELECT 'leakproof', oid::regprocedure FROM pg_proc WHERE proleakproof ORDER BY 2;
SELECT 'trigger', tgrelid::regclass, pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal ORDER BY 2, 3;
SELECT 'policy', polrelid::regclass, polname, polcmd, pg_get_expr(polqual, polrelid),
       pg_get_expr(polwithcheck, polrelid), polroles::regrole[] FROM pg_policy ORDER BY 2, 3;
SELECT 'table', c.oid::regclass, c.relkind,
       coalesce(c.relacl, acldefault((CASE c.relkind WHEN 'S' THEN 's' ELSE 'r' END)::"char", c.relowner)), c.relrowsecurity, c.relforcerowsecurity
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') ORDER BY 2;
SELECT 'column', attrelid::regclass, attname, attacl FROM pg_attribute WHERE attacl <> '{}' ORDER BY 2, 3;
SQL
  [ "$(sql "SELECT to_regclass('morva.transferencia_versao') IS NOT NULL")" = f ] ||
    sql "SELECT 'version', versao, instalada_em FROM morva.transferencia_versao ORDER BY 2"
}

# The schema as pg_dump writes it, without the random key of its restrict lines.
schema_dump() { pg_dump --schema-only -d "$db" | grep -v '^\\\(un\)\?restrict '; }

as_login() { psql -X -q -At -v ON_ERROR_STOP=1 -U "$1" -d "$db" -c "$2" 2>&1; }

# What the host's logins read, and how many rows their writes reach (written and rolled back).
host_logins_view() {
  as_login "$reporting" "SELECT count(*), md5(string_agg(o::text, ',' ORDER BY o.id_ordem_transferencia))
                           FROM morva_pcp.ordem_transferencia o"
  as_login "$reporting" "SELECT count(*), md5(string_agg(i::text, ',' ORDER BY i.id_ordem_transferencia_item))
                           FROM morva_pcp.ordem_transferencia_item i"
  psql -X -q -At -v ON_ERROR_STOP=1 -U "$shipping" -d "$db" 2>&1 <<'SQL'
BEGIN;
WITH u AS (UPDATE morva_pcp.ordem_transferencia SET transf_romaneio = 4242, transf_placa_veiculo = 'ABC1D23'
            RETURNING 1) SELECT 'romaneio', count(*) FROM u;
WITH u AS (UPDATE morva_pcp.ordem_transferencia SET situacao = 'E' WHERE situacao IN ('P', 'L') RETURNING 1)
SELECT 'situacao', count(*) FROM u;
WITH u AS (UPDATE morva_pcp.ordem_transferencia_item SET quantidade_expedido = quantidade, peso_expedido = 1
            RETURNING 1) SELECT 'expedido', count(*) FROM u;
SELECT 'lidas', count(*) FROM morva_pcp.ordem_transferencia WHERE transf_romaneio = 4242 AND situacao = 'E';
ROLLBACK;
SQL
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
sql "CREATE ROLE $reporting LOGIN; GRANT USAGE ON SCHEMA morva_pcp TO $reporting;
     GRANT SELECT ON morva_pcp.ordem_transferencia, morva_pcp.ordem_transferencia_item TO $reporting;
     CREATE ROLE $shipping LOGIN; GRANT USAGE ON SCHEMA morva_pcp TO $shipping;
     GRANT SELECT, UPDATE ON morva_pcp.ordem_transferencia, morva_pcp.ordem_transferencia_item TO $shipping;"
logins_before=$(host_logins_view)
grep -q "^romaneio|[1-9]" <<<"$logins_before" && grep -q "^expedido|[1-9]" <<<"$logins_before" &&
  pass "the host's logins read and write the orders" || fail "the host's logins cannot work before the installation: $logins_before"
data_before=$(data_snapshot)
catalog_before=$(catalog_snapshot)
dump_before=$(schema_dump)
[ -n "$data_before" ] && [ -n "$catalog_before" ] && [ -n "$dump_before" ] || fail "the snapshots of the host database are empty"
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

logins_installed=$(host_logins_view)
[ "$logins_installed" = "$logins_before" ] && pass "the host's logins read and write the same rows after the installation" ||
  fail "the installation changed what the host's logins do: $(diff <(echo "$logins_before") <(echo "$logins_installed"))"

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

# The removal, after the upgrade: the database's objects, rights and rows are as before the
# installation, and the host's logins work as they did.
if out=$("$hostdb/uninstall.sh" "$db" 2>&1); then pass "the removal succeeds"; else fail "the removal failed: $out"; fi
[ "$(catalog_snapshot)" = "$catalog_before" ] && pass "after the removal the database objects are as before the installation" ||
  fail "the removal left objects behind: $(diff <(echo "$catalog_before") <(catalog_snapshot) | head -20)"
[ "$(schema_dump)" = "$dump_before" ] && pass "after the removal the schema dump is as before the installation" ||
  fail "the schema differs after the removal: $(diff <(echo "$dump_before") <(schema_dump) | head -20)"
[ "$(data_snapshot)" = "$data_before" ] && pass "after the removal every host row is as before" || fail "the removal changed data"
[ "$(host_logins_view)" = "$logins_before" ] && pass "after the removal the host's logins read and write the same rows" ||
  fail "after the removal the host's logins work differently"
if out=$("$hostdb/uninstall.sh" "$db" 2>&1) && grep -q "nothing to do" <<<"$out"; then
  pass "a second removal has nothing to do"
else
  fail "second removal: $out"
fi

# Two installers started together while a third session holds their lock, so both read the
# database before either installs: both succeed, each version is installed once.
sql "SELECT pg_advisory_lock(hashtext('transferencia: instalação')), pg_sleep(2)" >/dev/null &
holder=$!
sleep 0.5
"$hostdb/install.sh" "$db" >"$work/first.out" 2>&1 &
first=$!
"$hostdb/install.sh" "$db" >"$work/second.out" 2>&1 &
second=$!
wait "$first"; first_status=$?
wait "$second"; second_status=$?
wait "$holder"
[ "$first_status" = 0 ] && [ "$second_status" = 0 ] && pass "two installers started together both succeed" ||
  fail "installers started together: status $first_status and $second_status: $(cat "$work/first.out" "$work/second.out")"
installs=$(cat "$work/first.out" "$work/second.out" | grep -c "installed in $db")
nothing=$(cat "$work/first.out" "$work/second.out" | grep -c "nothing to do")
[ "$installs" = "$(wc -w <<<"$versions")" ] && [ "$nothing" = 1 ] &&
  pass "one of them installs, the other finds nothing to do" || fail "installs reported: $(cat "$work/first.out" "$work/second.out")"
[ "$(sql "SELECT string_agg(versao, ' ' ORDER BY instalada_em) FROM morva.transferencia_versao")" = "$versions" ] &&
  [ -z "$(missing_objects "$hostdb")" ] && pass "the database is complete after both" || fail "incomplete after two installers"

# A clerk's login: grant.sh refuses a company the database does not have and changes nothing,
# then makes the login a member of the module's role that works with its companies' orders.
sql "CREATE ROLE $clerk LOGIN"
if "$hostdb/grant.sh" "$db" "$clerk" 1 9999 >/dev/null 2>&1 ||
  [ "$(sql "SELECT pg_has_role('$clerk', 'morva_user', 'MEMBER') OR EXISTS (SELECT 1 FROM morva.usuario_empresa WHERE usuario = '$clerk')")" != f ]; then
  fail "grant.sh accepted an unknown company or changed something"
else
  pass "grant.sh refuses an unknown company"
fi
if "$hostdb/grant.sh" "$db" "$clerk" 1 2 >/dev/null 2>&1 && "$hostdb/grant.sh" "$db" "$clerk" 2 >/dev/null 2>&1 &&
  [ "$(as_login "$clerk" "SELECT array_agg(DISTINCT e ORDER BY e) FROM morva_pcp.ordem_transferencia o,
        unnest(ARRAY[o.codigo_empresa, o.codigo_empresa_destino]) e
        WHERE o.codigo_empresa IN (1, 2) OR o.codigo_empresa_destino IN (1, 2)")" != "" ] &&
  [ "$(as_login "$clerk" "SELECT count(*) FROM morva_pcp.ordem_transferencia
        WHERE codigo_empresa NOT IN (1, 2) AND codigo_empresa_destino NOT IN (1, 2)")" = 0 ] &&
  [ "$(as_login "$clerk" "SELECT morva.empresas_permitidas()")" = "{1,2}" ]; then
  pass "grant.sh makes a clerk of companies 1 and 2, who sees their orders only"
else
  fail "grant.sh did not give the clerk its companies"
fi
out=$("$hostdb/uninstall.sh" "$db" 2>&1)
grep -q "role morva_user kept: .*$clerk" <<<"$out" && pass "the removal keeps the role a login still depends on" ||
  fail "the removal did not say it kept morva_user for the clerk: $out"

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
