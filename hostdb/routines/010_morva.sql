-- Session state and the logged-in user's rights. Rights belong to the login (session_user), so
-- enabling morva_user with SET ROLE does not change them.

-- Language and formats of the session: ISO dates on output (what the client library parses),
-- day-month-year for ambiguous date input.
CREATE FUNCTION morva.set_nls_parameters() RETURNS void
  LANGUAGE sql VOLATILE
  AS $$ SELECT set_config('datestyle', 'ISO, DMY', false) $$;

-- The companies the login may work with.
CREATE FUNCTION morva.empresas_permitidas() RETURNS numeric[]
  LANGUAGE sql STABLE
  AS $$
    SELECT coalesce(array_agg(u.codigo_empresa), '{}') FROM morva.usuario_empresa u WHERE u.usuario = session_user
  $$;

-- 1 when the login may work with the company, else 0.
CREATE FUNCTION morva.permissao_empresa(p_codigo_empresa numeric) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN p_codigo_empresa = ANY (morva.empresas_permitidas()) THEN 1 ELSE 0 END $$;

-- The session's current company (null until set).
CREATE FUNCTION pkg_morva.set_empresa(p_codigo_empresa numeric) RETURNS void
  LANGUAGE sql VOLATILE
  AS $$ SELECT set_config('morva.empresa', coalesce(p_codigo_empresa::text, ''), false) $$;

CREATE FUNCTION pkg_morva.get_empresa() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT nullif(current_setting('morva.empresa', true), '')::numeric $$;

-- 1 when the login may not insert, change or delete records; 0 otherwise.
CREATE FUNCTION pkg_morva.get_no_insert() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce((SELECT no_insert FROM morva.usuario_restricao WHERE usuario = session_user), 0) $$;

CREATE FUNCTION pkg_morva.get_no_update() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce((SELECT no_update FROM morva.usuario_restricao WHERE usuario = session_user), 0) $$;

CREATE FUNCTION pkg_morva.get_no_delete() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce((SELECT no_delete FROM morva.usuario_restricao WHERE usuario = session_user), 0) $$;
