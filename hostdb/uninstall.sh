#!/usr/bin/env bash
# Takes the transfer order module's objects out of a host database, in one transaction under the
# installers' lock:
#   uninstall.sh DBNAME
# Removed: the server packages (schemas pkg_*) with their routines and the triggers they drive,
# the module's routines in morva, its policies on the transfer orders (row-level security is
# switched off again on a table left with no policy), the totals it kept per order, its version
# record, every right of morva_user and morva_expedicao in this database, and the leakproof marks
# of the numeric comparisons (back to the server's default). The roles themselves, which belong to
# the whole server, are dropped only when no login is a member of them any more and no other
# database grants them anything; otherwise they are kept and named. Every row of the host's
# tables stays as it was. Connection from the PG* environment, as a superuser.
set -euo pipefail
[ $# -eq 1 ] && [[ $1 != -* ]] || { echo "usage: $0 DBNAME" >&2; exit 2; }
db=$1

out=$(psql -X -q -v ON_ERROR_STOP=1 -d "$db" --single-transaction 2>&1 <<'SQL'
SET LOCAL client_min_messages = notice;
SELECT pg_advisory_xact_lock(hashtext('transferencia: instalação'));
SELECT to_regclass('morva.transferencia_versao') IS NOT NULL AS instalado \gset
\if :instalado
DROP SCHEMA IF EXISTS pkg_morva, pkg_erro, pkg_inconsistencia_contabil, pkg_tabela_preco, pkg_ordem_transferencia
  CASCADE;
DROP FUNCTION IF EXISTS morva.set_nls_parameters(), morva.empresas_permitidas(), morva.permissao_empresa(numeric)
  CASCADE;
DROP TABLE IF EXISTS morva_pcp.ordem_transferencia_total;
DROP POLICY IF EXISTS empresa_permitida ON morva_pcp.ordem_transferencia;
DROP POLICY IF EXISTS origem_permitida_inclusao ON morva_pcp.ordem_transferencia;
DROP POLICY IF EXISTS origem_permitida_alteracao ON morva_pcp.ordem_transferencia;
DROP POLICY IF EXISTS origem_permitida_exclusao ON morva_pcp.ordem_transferencia;
DROP POLICY IF EXISTS fora_do_modulo ON morva_pcp.ordem_transferencia;
DROP POLICY IF EXISTS ordem_permitida ON morva_pcp.ordem_transferencia_item;
DROP POLICY IF EXISTS origem_permitida_item ON morva_pcp.ordem_transferencia_item;
DROP POLICY IF EXISTS fora_do_modulo ON morva_pcp.ordem_transferencia_item;
DO $$
DECLARE
  r record;
  c_papeis CONSTANT oid[] := ARRAY[to_regrole('morva_user'), to_regrole('morva_expedicao')];
BEGIN
  -- Row-level security was switched on by the module: off again where no policy is left.
  FOR r IN SELECT c.oid::regclass AS tabela FROM pg_class c
            WHERE c.oid IN ('morva_pcp.ordem_transferencia'::regclass, 'morva_pcp.ordem_transferencia_item'::regclass)
              AND c.relrowsecurity AND NOT EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = c.oid) LOOP
    EXECUTE format('ALTER TABLE %s DISABLE ROW LEVEL SECURITY', r.tabela);
  END LOOP;
  -- Every right the module's roles hold in this database, on the objects that grant them one
  -- (revoking on a table takes its column rights too).
  FOR r IN
    SELECT format('%s %s', CASE c.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, c.oid::regclass) AS objeto
      FROM pg_class c
     WHERE EXISTS (SELECT 1 FROM aclexplode(c.relacl) a WHERE a.grantee = ANY (c_papeis))
        OR EXISTS (SELECT 1 FROM pg_attribute t, aclexplode(t.attacl) a
                    WHERE t.attrelid = c.oid AND a.grantee = ANY (c_papeis))
    UNION ALL
    SELECT format('SCHEMA %I', n.nspname) FROM pg_namespace n
     WHERE EXISTS (SELECT 1 FROM aclexplode(n.nspacl) a WHERE a.grantee = ANY (c_papeis))
    UNION ALL
    SELECT format('ROUTINE %s', p.oid::regprocedure) FROM pg_proc p
     WHERE EXISTS (SELECT 1 FROM aclexplode(p.proacl) a WHERE a.grantee = ANY (c_papeis))
    UNION ALL
    SELECT format('DATABASE %I', d.datname) FROM pg_database d
     WHERE d.datname = current_database()
       AND EXISTS (SELECT 1 FROM aclexplode(d.datacl) a WHERE a.grantee = ANY (c_papeis))
  LOOP
    EXECUTE format('REVOKE ALL ON %s FROM morva_user, morva_expedicao', r.objeto);
  END LOOP;
END $$;
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) NOT LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) NOT LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) NOT LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) NOT LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) NOT LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) NOT LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_cmp(numeric, numeric) NOT LEAKPROOF;
DROP TABLE morva.transferencia_versao;
DO $$
DECLARE
  v_papel text;
  v_membros text;
BEGIN
  FOREACH v_papel IN ARRAY ARRAY['morva_user', 'morva_expedicao'] LOOP
    SELECT string_agg(m.member::regrole::text, ', ' ORDER BY m.member::regrole::text) INTO v_membros
      FROM pg_auth_members m WHERE m.roleid = v_papel::regrole;
    IF v_membros IS NOT NULL THEN
      RAISE NOTICE 'uninstall: role % kept: % still member(s) of it', v_papel, v_membros;
      CONTINUE;
    END IF;
    BEGIN
      EXECUTE format('DROP ROLE %I', v_papel);
      RAISE NOTICE 'uninstall: role % dropped', v_papel;
    EXCEPTION WHEN dependent_objects_still_exist THEN
      RAISE NOTICE 'uninstall: role % kept: another database still grants it rights', v_papel;
    END;
  END LOOP;
END $$;
\echo removido
\else
\echo ausente
\endif
SQL
) || { printf '%s\n' "$out" >&2; echo "uninstall: the module was not removed; database $db is as it was" >&2; exit 1; }
sed -n 's/.*NOTICE:  \(uninstall: \)/\1/p' <<<"$out" >&2
case $out in
  *removido) echo "uninstall: the module's objects are out of $db" >&2 ;;
  *ausente) echo "uninstall: $db holds no installation of the module; nothing to do" >&2 ;;
  *) printf '%s\n' "$out" >&2; exit 1 ;;
esac
