-- What any client may write on transfer orders, whatever statement it sends. A login sees and
-- writes only orders whose origin or destination it may work with (row-level security). The
-- situation, the sales-order links and the release and cancellation columns change only through
-- the release, undo and cancel routines; the module's columns of the header and its items only
-- while the order is pending; the shipping, invoice and reception columns only by the shipping
-- side (morva_expedicao) on a released order. The tables' owner (the routines, the host's own
-- processes) writes freely. Refusals raise the message the user reads.

-- Row-level security hides rows before the query's own conditions run, and lets a condition use
-- an index only when its comparison is leakproof. The numeric comparisons raise no error and
-- reveal nothing but their result, but are not marked so: without the mark every look-up of an
-- order or its items by id would read the whole table.
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_cmp(numeric, numeric) LEAKPROOF;

-- The login's companies are read once per statement, not once per row. A login sees the orders
-- whose origin or destination it may work with, and writes (inserts, changes, deletes) only those
-- whose origin it may use: no write moves an order to an origin it may not use.
CREATE POLICY empresa_permitida ON morva_pcp.ordem_transferencia FOR SELECT
  USING (codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[])
         OR codigo_empresa_destino = ANY ((SELECT morva.empresas_permitidas())::numeric[]));
CREATE POLICY origem_permitida_inclusao ON morva_pcp.ordem_transferencia FOR INSERT
  WITH CHECK (codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[]));
CREATE POLICY origem_permitida_alteracao ON morva_pcp.ordem_transferencia FOR UPDATE
  USING (codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[]))
  WITH CHECK (codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[]));
CREATE POLICY origem_permitida_exclusao ON morva_pcp.ordem_transferencia FOR DELETE
  USING (codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[]));
ALTER TABLE morva_pcp.ordem_transferencia ENABLE ROW LEVEL SECURITY;

-- An item is seen with its order and written only on an order whose origin the login may use.
CREATE POLICY ordem_permitida ON morva_pcp.ordem_transferencia_item FOR SELECT
  USING (EXISTS (SELECT 1 FROM morva_pcp.ordem_transferencia o
                  WHERE o.id_ordem_transferencia = ordem_transferencia_item.id_ordem_transferencia));
CREATE POLICY origem_permitida_item ON morva_pcp.ordem_transferencia_item FOR ALL
  USING (EXISTS (SELECT 1 FROM morva_pcp.ordem_transferencia o
                  WHERE o.id_ordem_transferencia = ordem_transferencia_item.id_ordem_transferencia
                    AND o.codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[])))
  WITH CHECK (EXISTS (SELECT 1 FROM morva_pcp.ordem_transferencia o
                       WHERE o.id_ordem_transferencia = ordem_transferencia_item.id_ordem_transferencia
                         AND o.codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[])));
ALTER TABLE morva_pcp.ordem_transferencia_item ENABLE ROW LEVEL SECURITY;

-- True when the current role writes as the table's owner: the routines (which run with the
-- owner's rights), the host's own processes, the superuser.
CREATE FUNCTION pkg_ordem_transferencia.escrita_do_dono(p_tabela oid) RETURNS boolean
  LANGUAGE sql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$ SELECT pg_has_role(current_user, c.relowner, 'USAGE') FROM pg_class c WHERE c.oid = p_tabela $$;

-- The columns of a row written by an insert (not null) or changed by an update.
CREATE FUNCTION pkg_ordem_transferencia.colunas_gravadas(p_novo jsonb, p_antigo jsonb) RETURNS text[]
  LANGUAGE sql IMMUTABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT coalesce(array_agg(n.key ORDER BY n.key), '{}')
      FROM jsonb_each(p_novo) n
     WHERE CASE WHEN p_antigo IS NULL THEN n.value <> 'null'::jsonb
                ELSE n.value IS DISTINCT FROM p_antigo -> n.key END
  $$;

CREATE FUNCTION pkg_ordem_transferencia.lista_colunas(p_colunas text[]) RETURNS text
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT upper(array_to_string(p_colunas, ', ')) $$;

CREATE FUNCTION pkg_ordem_transferencia.guarda_ordem() RETURNS trigger
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  -- Written by the release, undo and cancel routines only.
  c_rotinas CONSTANT text[] := ARRAY['id_ordem_transferencia', 'situacao', 'transf_sequencial_pedido',
    'data_liberacao_expedicao', 'usuario_liberacao_expedicao', 'data_cancelamento', 'motivo_cancelamento',
    'usuario_cancelamento'];
  -- Recorded by the shipping side.
  c_expedicao CONSTANT text[] := ARRAY['transf_numero_nota_saida', 'transf_data_emissao_ns', 'transf_romaneio',
    'transf_seq_transportadora', 'transf_placa_veiculo', 'sequencial_nota_entrada', 'data_entrada_nota',
    'situacao_nota_entrada', 'id_recepcao_produto', 'data_recepcao_produto', 'situacao_recepcao'];
  c_liberada CONSTANT text[] := ARRAY['L', 'E', 'T', 'F', 'R'];
  v_gravadas text[];
  v_rotinas text[];
  v_expedicao text[];
  v_modulo boolean;
  v_papel_expedicao boolean;
BEGIN
  IF pkg_ordem_transferencia.escrita_do_dono(TG_RELID) THEN
    RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
  END IF;

  IF TG_OP = 'DELETE' THEN
    IF OLD.situacao <> 'P' THEN
      RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação %. Somente uma Ordem de Transferência Pendente pode ser excluída.',
        OLD.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(OLD.situacao);
    END IF;
    RETURN OLD;
  END IF;

  IF TG_OP = 'INSERT' THEN
    IF NEW.situacao IS DISTINCT FROM 'P' THEN
      RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % deve ser incluída na situação Pendente.',
        NEW.id_ordem_transferencia;
    END IF;
    v_gravadas := ARRAY(SELECT unnest(pkg_ordem_transferencia.colunas_gravadas(to_jsonb(NEW), NULL))
                        INTERSECT SELECT unnest(c_rotinas[3:] || c_expedicao) ORDER BY 1);
    IF v_gravadas <> '{}' THEN
      RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % não pode ser incluída com dados de liberação, cancelamento, expedição ou recepção (%).',
        NEW.id_ordem_transferencia, pkg_ordem_transferencia.lista_colunas(v_gravadas);
    END IF;
    RETURN NEW;
  END IF;

  v_gravadas := pkg_ordem_transferencia.colunas_gravadas(to_jsonb(NEW), to_jsonb(OLD));
  IF v_gravadas = '{}' THEN
    RETURN NEW;
  END IF;
  v_rotinas := ARRAY(SELECT unnest(v_gravadas) INTERSECT SELECT unnest(c_rotinas) ORDER BY 1);
  v_expedicao := ARRAY(SELECT unnest(v_gravadas) INTERSECT SELECT unnest(c_expedicao) ORDER BY 1);
  v_modulo := cardinality(v_gravadas) > cardinality(v_rotinas) + cardinality(v_expedicao);
  v_papel_expedicao := pg_has_role(current_user, 'morva_expedicao', 'USAGE');

  -- The shipping side moves a released order on through its later situations.
  IF v_rotinas = ARRAY['situacao'] AND v_papel_expedicao
     AND OLD.situacao = ANY (c_liberada) AND NEW.situacao IN ('E', 'T', 'F', 'R') THEN
    v_rotinas := '{}';
  END IF;

  IF OLD.situacao <> 'P' AND (v_modulo OR (v_rotinas <> '{}' AND NOT v_papel_expedicao)) THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação % e não pode mais ser alterada. Somente uma Ordem de Transferência Pendente pode ser alterada.',
      OLD.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(OLD.situacao);
  END IF;
  IF v_rotinas <> '{}' THEN
    RAISE EXCEPTION 'ATENÇÃO! A situação, o pedido, a liberação e o cancelamento da Ordem de Transferência % mudam somente pela liberação, pelo desfazer da liberação e pelo cancelamento (%).',
      OLD.id_ordem_transferencia, pkg_ordem_transferencia.lista_colunas(v_rotinas);
  END IF;
  IF v_expedicao <> '{}' THEN
    IF NOT v_papel_expedicao THEN
      RAISE EXCEPTION 'ATENÇÃO! Os dados de expedição e recepção da Ordem de Transferência % são registrados pela expedição (%).',
        OLD.id_ordem_transferencia, pkg_ordem_transferencia.lista_colunas(v_expedicao);
    END IF;
    IF NOT OLD.situacao = ANY (c_liberada) THEN
      RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação %. Os dados de expedição e recepção somente são registrados numa Ordem de Transferência liberada.',
        OLD.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(OLD.situacao);
    END IF;
  END IF;
  RETURN NEW;
END
$$;

-- The order of an item is locked in share mode while the item is written, so a release or a
-- cancellation waits for the item's transaction and then reads the item as it was left, and an
-- item written while the order is being released waits and is then refused.
CREATE FUNCTION pkg_ordem_transferencia.guarda_item() RETURNS trigger
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  SET lock_timeout = '3s'
  AS $$
DECLARE
  c_rotinas CONSTANT text[] := ARRAY['id_ordem_transferencia_item', 'id_ordem_transferencia', 'sequencial_item_pedido'];
  c_expedicao CONSTANT text[] := ARRAY['quantidade_expedido', 'peso_expedido', 'quantidade_recebida', 'peso_recebido'];
  v_item morva_pcp.ordem_transferencia_item := CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
  v_situacao text;
  v_gravadas text[];
  v_rotinas text[];
  v_expedicao text[];
  v_modulo boolean;
BEGIN
  IF pkg_ordem_transferencia.escrita_do_dono(TG_RELID) THEN
    RETURN v_item;
  END IF;

  IF TG_OP = 'INSERT' THEN
    v_gravadas := ARRAY(SELECT unnest(pkg_ordem_transferencia.colunas_gravadas(to_jsonb(NEW), NULL))
                        EXCEPT SELECT unnest(c_rotinas[1:2]) ORDER BY 1);
  ELSIF TG_OP = 'UPDATE' THEN
    v_gravadas := pkg_ordem_transferencia.colunas_gravadas(to_jsonb(NEW), to_jsonb(OLD));
    IF v_gravadas = '{}' THEN
      RETURN NEW;
    END IF;
  END IF;
  v_rotinas := ARRAY(SELECT unnest(v_gravadas) INTERSECT SELECT unnest(c_rotinas) ORDER BY 1);
  v_expedicao := ARRAY(SELECT unnest(v_gravadas) INTERSECT SELECT unnest(c_expedicao) ORDER BY 1);
  v_modulo := TG_OP = 'DELETE' OR cardinality(v_gravadas) > cardinality(v_rotinas) + cardinality(v_expedicao);

  IF v_rotinas <> '{}' THEN
    RAISE EXCEPTION 'ATENÇÃO! O item % não pode mudar de Ordem de Transferência nem de item do pedido: o pedido muda somente pela liberação e pelo desfazer da liberação (%).',
      v_item.id_ordem_transferencia_item, pkg_ordem_transferencia.lista_colunas(v_rotinas);
  END IF;
  IF v_expedicao <> '{}' AND NOT pg_has_role(current_user, 'morva_expedicao', 'USAGE') THEN
    RAISE EXCEPTION 'ATENÇÃO! As quantidades expedidas e recebidas do item % da Ordem de Transferência % são registradas pela expedição (%).',
      v_item.id_ordem_transferencia_item, v_item.id_ordem_transferencia, pkg_ordem_transferencia.lista_colunas(v_expedicao);
  END IF;

  BEGIN
    SELECT o.situacao INTO v_situacao FROM morva_pcp.ordem_transferencia o
     WHERE o.id_ordem_transferencia = v_item.id_ordem_transferencia FOR SHARE;
  EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
    PERFORM pkg_ordem_transferencia.ordem_ocupada(v_item.id_ordem_transferencia);
  END;
  -- An order the login may not see: the policies refuse the item.
  IF NOT FOUND THEN
    RETURN v_item;
  END IF;

  IF v_modulo AND v_situacao <> 'P' THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação %. Os itens somente podem ser incluídos, alterados ou excluídos numa Ordem de Transferência Pendente.',
      v_item.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(v_situacao);
  END IF;
  IF v_expedicao <> '{}' AND v_situacao NOT IN ('L', 'E', 'T', 'F', 'R') THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação %. As quantidades expedidas e recebidas somente são registradas numa Ordem de Transferência liberada.',
      v_item.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(v_situacao);
  END IF;
  RETURN v_item;
END
$$;

CREATE TRIGGER guarda_ordem BEFORE INSERT OR UPDATE OR DELETE ON morva_pcp.ordem_transferencia
  FOR EACH ROW EXECUTE FUNCTION pkg_ordem_transferencia.guarda_ordem();
CREATE TRIGGER guarda_item BEFORE INSERT OR UPDATE OR DELETE ON morva_pcp.ordem_transferencia_item
  FOR EACH ROW EXECUTE FUNCTION pkg_ordem_transferencia.guarda_item();

-- The helpers run with the writing role's rights, so they stay executable by every role.
REVOKE ALL ON FUNCTION pkg_ordem_transferencia.guarda_ordem(), pkg_ordem_transferencia.guarda_item() FROM PUBLIC;
