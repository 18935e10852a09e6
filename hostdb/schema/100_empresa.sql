-- Companies of the group, the users' company permissions and insert/update/delete
-- restrictions, and the accounting inconsistencies.

CREATE TABLE morva_fis.empresa (
  codigo_empresa  numeric(4) PRIMARY KEY,
  razao_social    varchar(100) NOT NULL,
  nome_fantasia   varchar(60),
  cgc             varchar(14) NOT NULL UNIQUE,
  cidade          varchar(60),
  uf              varchar(2),
  logotipo        bytea
);

-- Which companies each database login may work with. A login reads only its own rows.
CREATE TABLE morva.usuario_empresa (
  usuario         varchar(63) NOT NULL,
  codigo_empresa  numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- Restrictions of a login (1 = may not insert, change or delete records). No row: no
-- restriction. A login reads only its own row.
CREATE TABLE morva.usuario_restricao (
  usuario    varchar(63) PRIMARY KEY,
  no_insert  numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
  no_update  numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
  no_delete  numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);

ALTER TABLE morva.usuario_empresa ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva.usuario_empresa FORCE ROW LEVEL SECURITY;
CREATE POLICY usuario_proprio ON morva.usuario_empresa FOR SELECT USING (usuario = session_user);
ALTER TABLE morva.usuario_restricao ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva.usuario_restricao FORCE ROW LEVEL SECURITY;
CREATE POLICY usuario_proprio ON morva.usuario_restricao FOR SELECT USING (usuario = session_user);

-- Accounting inconsistencies recorded for the session whose online accounting failed
-- (inconsistencia_contabilizacao) and those the accounting package holds for the session until
-- it records them (inconsistencia_sessao). Both are per session, like morva.morva_session.
CREATE TABLE morva_fis.inconsistencia_contabilizacao (
  codigo_empresa  numeric(4),
  data            date,
  chave           numeric(15),
  especie         varchar(60),
  documento       varchar(60),
  descricao_erro  text,
  pid             integer NOT NULL DEFAULT pg_backend_pid(),
  inicio_sessao   timestamptz NOT NULL DEFAULT morva.inicio_sessao()
);
CREATE TABLE morva_fis.inconsistencia_sessao (LIKE morva_fis.inconsistencia_contabilizacao INCLUDING DEFAULTS);

ALTER TABLE morva_fis.inconsistencia_contabilizacao ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva_fis.inconsistencia_contabilizacao FORCE ROW LEVEL SECURITY;
CREATE POLICY sessao_propria ON morva_fis.inconsistencia_contabilizacao
  USING (pid = pg_backend_pid() AND inicio_sessao = morva.inicio_sessao())
  WITH CHECK (pid = pg_backend_pid() AND inicio_sessao = morva.inicio_sessao());
ALTER TABLE morva_fis.inconsistencia_sessao ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva_fis.inconsistencia_sessao FORCE ROW LEVEL SECURITY;
CREATE POLICY sessao_propria ON morva_fis.inconsistencia_sessao
  USING (pid = pg_backend_pid() AND inicio_sessao = morva.inicio_sessao())
  WITH CHECK (pid = pg_backend_pid() AND inicio_sessao = morva.inicio_sessao());
