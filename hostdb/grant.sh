#!/usr/bin/env bash
# Gives a database login what it needs to work with the transfer order module: membership of
# morva_user and the companies it may work with (rows of morva.usuario_empresa; those it had stay).
#   grant.sh DBNAME LOGIN COMPANY...
# The login must exist already. Connection from the PG* environment, as a superuser.
set -euo pipefail
usage() { echo "usage: $0 DBNAME LOGIN COMPANY..." >&2; exit 2; }
[ $# -ge 3 ] || usage
db=$1 login=$2
shift 2
[[ $db != -* ]] || usage
for company in "$@"; do
  [[ $company =~ ^[0-9]{1,4}$ ]] || { echo "grant: company $company is not a company code" >&2; exit 2; }
done
companies=$(IFS=,; echo "$*")

# The login and the companies reach the server as settings of the transaction, never as text of
# a statement.
psql -X -q -v ON_ERROR_STOP=1 -d "$db" --single-transaction -v login="$login" -v empresas="{$companies}" <<'SQL' >/dev/null
SELECT set_config('transferencia.login', :'login', true), set_config('transferencia.empresas', :'empresas', true);
DO $$
DECLARE
  v_login text := current_setting('transferencia.login');
  v_empresas numeric[] := current_setting('transferencia.empresas')::numeric[];
  v_desconhecidas text;
BEGIN
  IF to_regclass('morva.transferencia_versao') IS NULL THEN
    RAISE EXCEPTION 'grant: the module is not installed in this database; run install.sh first';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_login) THEN
    RAISE EXCEPTION 'grant: no login % on this server', v_login;
  END IF;
  SELECT string_agg(e::text, ', ') INTO v_desconhecidas FROM unnest(v_empresas) e
   WHERE NOT EXISTS (SELECT 1 FROM morva_fis.empresa f WHERE f.codigo_empresa = e);
  IF v_desconhecidas IS NOT NULL THEN
    RAISE EXCEPTION 'grant: no company % in this database', v_desconhecidas;
  END IF;
  EXECUTE format('GRANT morva_user TO %I', v_login);
  INSERT INTO morva.usuario_empresa (usuario, codigo_empresa)
  SELECT v_login, e FROM unnest(v_empresas) e
  ON CONFLICT DO NOTHING;
END $$;
SQL
echo "grant: $login may use the module with companies $*" >&2
