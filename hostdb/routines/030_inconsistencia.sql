-- The accounting package's inconsistencies: the accounting adds what it finds to the session's
-- held list; grava_inconsistencia records the held list into
-- morva_fis.inconsistencia_contabilizacao for the listing; zera_inconsistencia empties the held
-- list. All of it stays within the calling session (see morva_fis.inconsistencia_sessao).

CREATE FUNCTION pkg_inconsistencia_contabil.adiciona_inconsistencia(
    p_codigo_empresa numeric, p_data date, p_chave numeric, p_especie text, p_documento text, p_descricao text)
  RETURNS void
  LANGUAGE sql VOLATILE
  AS $$
    INSERT INTO morva_fis.inconsistencia_sessao (codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao)
  $$;

CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
  LANGUAGE sql VOLATILE
  AS $$
    INSERT INTO morva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM morva_fis.inconsistencia_sessao
  $$;

CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
  LANGUAGE sql VOLATILE
  AS $$ DELETE FROM morva_fis.inconsistencia_sessao $$;
