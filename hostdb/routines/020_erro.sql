-- Turns a raw database error text into the message the user reads: the engine's prefixes,
-- codes, position and context lines go; constraint and connection errors are put in plain
-- words; the text raised by the host's routines stays as it was raised. Never raises itself.

-- Plain words for one message line; detalhe is the DETAIL text that followed it. Returns the
-- new line and whether the detail was used up, or null when the line needs no translation.
-- The patterns are written for standard_conforming_strings on, whatever the session says.
CREATE FUNCTION pkg_erro.traduz_linha(p_linha text, p_detalhe text, OUT mensagem text, OUT usou_detalhe boolean)
  LANGUAGE plpgsql IMMUTABLE
  SET standard_conforming_strings = on
  AS $$
DECLARE
  m text[];
  chave text[];
BEGIN
  usou_detalhe := false;
  m := regexp_match(p_linha, 'duplicate key value violates unique constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    chave := regexp_match(p_detalhe, 'Key \((.*)\)=\((.*)\) already exists');
    IF chave IS NOT NULL THEN
      mensagem := format('Registro duplicado: já existe um registro com %s = %s (restrição %s).', chave[1], chave[2], m[1]);
      usou_detalhe := true;
    ELSE
      mensagem := format('Registro duplicado: já existe um registro com estes dados (restrição %s).', m[1]);
    END IF;
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    chave := regexp_match(p_detalhe, 'Key \((.*)\)=\((.*)\) is not present in table "([^"]+)"');
    IF chave IS NOT NULL THEN
      mensagem := format('O valor %s informado em %s não existe na tabela %s (restrição %s).', chave[2], chave[1], chave[3], m[2]);
      usou_detalhe := true;
    ELSIF p_detalhe ~ '^Key is not present in table "[^"]+"' THEN
      -- Without the key's values, as the server reports it on a table with row-level security.
      mensagem := format('Um valor informado na tabela %s não existe na tabela %s (restrição %s).', m[1],
                         substring(p_detalhe FROM 'table "([^"]+)"'), m[2]);
      usou_detalhe := true;
    ELSE
      mensagem := format('Um valor informado na tabela %s não existe no cadastro relacionado (restrição %s).', m[1], m[2]);
    END IF;
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"');
  IF m IS NOT NULL THEN
    mensagem := format('O registro da tabela %s não pode ser excluído ou alterado porque ainda é usado na tabela %s (restrição %s).', m[1], m[3], m[2]);
    usou_detalhe := p_detalhe IS NOT NULL;
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'null value in column "([^"]+)"(?: of relation "([^"]+)")? violates not-null constraint');
  IF m IS NOT NULL THEN
    mensagem := format('O campo %s é obrigatório e não foi informado', m[1])
                || coalesce(format(' (tabela %s)', m[2]), '') || '.';
    usou_detalhe := p_detalhe IS NOT NULL;
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'new row for relation "([^"]+)" violates check constraint "([^"]+)"');
  IF m IS NOT NULL THEN
    mensagem := format('Valor inválido: a regra %s da tabela %s não foi atendida.', m[2], m[1]);
    usou_detalhe := p_detalhe IS NOT NULL;
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'value too long for type character(?: varying)?\((\d+)\)');
  IF m IS NOT NULL THEN
    mensagem := format('Texto maior que o permitido: no máximo %s caracteres.', m[1]);
    RETURN;
  END IF;

  IF p_linha ~ 'numeric field overflow' THEN
    mensagem := 'Valor numérico maior que o permitido.';
    usou_detalhe := p_detalhe IS NOT NULL;
    RETURN;
  END IF;

  IF p_linha ~ '(deadlock detected|lock timeout|could not obtain lock|could not serialize access)' THEN
    mensagem := 'O registro está sendo alterado por outro usuário. Tente novamente em instantes.';
    usou_detalhe := p_detalhe IS NOT NULL;
    RETURN;
  END IF;

  IF p_linha ~ '(terminating connection|server closed the connection|no connection to the server|connection to server .* failed)' THEN
    mensagem := 'A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.';
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'new row violates row-level security policy (?:"[^"]+" )?for table "([^"]+)"');
  IF m IS NOT NULL THEN
    mensagem := format('Usuário sem permissão para gravar este registro na tabela %s.', m[1]);
    RETURN;
  END IF;

  m := regexp_match(p_linha, 'permission denied for (?:table|sequence|function|schema|relation) (\S+)');
  IF m IS NOT NULL THEN
    mensagem := format('Usuário sem permissão de acesso a %s.', m[1]);
    RETURN;
  END IF;
END
$$;

CREATE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE
  SET standard_conforming_strings = on
  AS $$
DECLARE
  linha text;
  m text[];
  textos text[] := '{}';
  tipos text[] := '{}';   -- 'M' message, 'D' detail, 'H' hint
  em_contexto boolean := false;
  resultado text[] := '{}';
  traducao record;
  i integer := 1;
BEGIN
  IF p_mensagem IS NULL THEN
    RETURN NULL;
  END IF;

  FOREACH linha IN ARRAY regexp_split_to_array(p_mensagem, E'\r\n|\r|\n') LOOP
    -- The client library's tail: "(SQLSTATE) QPSQL: Unable to ..." or a lone "(SQLSTATE)".
    linha := regexp_replace(linha, '\s*(\([0-9A-Z]{5}\))?\s*QPSQL:.*$', '');
    linha := regexp_replace(linha, '^\s*\([0-9A-Z]{5}\)\s*$', '');
    linha := rtrim(linha);

    IF linha ~ '^\s*(CONTEXT|CONTEXTO|QUERY|CONSULTA):' OR linha ~ '^\s*(LINE|LINHA) \d+:' THEN
      em_contexto := true;
      CONTINUE;
    END IF;
    IF linha ~ '^\s*\^\s*$' OR linha ~* '^\s*(PL/pgSQL function|função PL/pgSQL|SQL function|função SQL|SQL statement|comando SQL) ' THEN
      CONTINUE;
    END IF;

    m := regexp_match(linha, '^\s*(?:ERROR|ERRO|FATAL|PANIC|PÂNICO|WARNING|AVISO):\s*(.*)$');
    IF m IS NOT NULL THEN
      em_contexto := false;
      textos := textos || m[1];
      tipos := tipos || 'M'::text;
      CONTINUE;
    END IF;
    m := regexp_match(linha, '^\s*(DETAIL|DETALHE|HINT|DICA):\s*(.*)$');
    IF m IS NOT NULL THEN
      em_contexto := false;
      textos := textos || m[2];
      tipos := tipos || (CASE WHEN m[1] IN ('DETAIL', 'DETALHE') THEN 'D' ELSE 'H' END);
      CONTINUE;
    END IF;

    IF NOT em_contexto THEN
      textos := textos || btrim(linha);
      tipos := tipos || 'M'::text;
    END IF;
  END LOOP;

  WHILE i <= coalesce(array_length(textos, 1), 0) LOOP
    IF tipos[i] = 'M' THEN
      traducao := pkg_erro.traduz_linha(textos[i], CASE WHEN tipos[i + 1] = 'D' THEN textos[i + 1] END);
      IF traducao.mensagem IS NOT NULL THEN
        resultado := resultado || traducao.mensagem;
        IF traducao.usou_detalhe THEN
          i := i + 1;
        END IF;
        i := i + 1;
        CONTINUE;
      END IF;
    END IF;
    IF btrim(textos[i]) <> '' THEN
      resultado := resultado || textos[i];
    END IF;
    i := i + 1;
  END LOOP;

  IF coalesce(array_length(resultado, 1), 0) = 0 THEN
    RETURN btrim(p_mensagem);
  END IF;
  RETURN array_to_string(resultado, E'\n');
EXCEPTION WHEN OTHERS THEN
  RETURN p_mensagem;
END
$$;
