-- Rows that belong to one database session: the host's hand-over parameters and the
-- accounting inconsistencies a session records. Each connection sees, changes and deletes only
-- the rows it wrote itself, so the module's plain statements on these tables never touch
-- another connection's rows. A session is its backend id together with the backend's start
-- time, so a later connection that happens to get the same id does not inherit stale rows.

-- The activity statistics show backend_start only to a role with the rights of the backend's
-- login; once the session enables morva_user it would read null, so the function runs with its
-- owner's rights (the owner loads the database and reads every backend's activity). It asks for
-- its own backend alone: the policies below call it at every statement on these tables, and the
-- pg_stat_activity view would build a row for every backend of the server and join them with the
-- databases and roles each time.
CREATE FUNCTION morva.inicio_sessao() RETURNS timestamptz
  LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT backend_start FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) $$;

CREATE TABLE morva.morva_session (
  name          text NOT NULL,
  c_value       text,
  n_value       numeric,
  pid           integer NOT NULL DEFAULT pg_backend_pid(),
  inicio_sessao timestamptz NOT NULL DEFAULT morva.inicio_sessao()
);
CREATE INDEX ix_morva_session_pid ON morva.morva_session (pid);

ALTER TABLE morva.morva_session ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva.morva_session FORCE ROW LEVEL SECURITY;
CREATE POLICY sessao_propria ON morva.morva_session
  USING (pid = pg_backend_pid() AND inicio_sessao = morva.inicio_sessao())
  WITH CHECK (pid = pg_backend_pid() AND inicio_sessao = morva.inicio_sessao());

-- The host's global configuration: exactly one row.
CREATE TABLE morva.config_morva (
  id_config             numeric(1) PRIMARY KEY DEFAULT 1 CHECK (id_config = 1),
  utiliza_tabela_preco  numeric(1) NOT NULL DEFAULT 0,
  calculo_faturamento   varchar(20),
  nome_grupo            varchar(100)
);
