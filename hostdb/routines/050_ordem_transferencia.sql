-- Release to shipping, its undo, and the cancellation of a transfer order. Each locks the
-- order's items and row first, so two sessions working on one order at once run one after the
-- other and the second sees what the first left (a release can never create a second sales order). They
-- run with the owner's rights: the module's role writes no sales order itself. Refusals raise
-- the message the user reads.

-- The situation's name as the user knows it.
CREATE FUNCTION pkg_ordem_transferencia.descricao_situacao(p_situacao text) RETURNS text
  LANGUAGE sql IMMUTABLE
  AS $$
    SELECT CASE p_situacao
      WHEN 'P' THEN 'Pendente' WHEN 'L' THEN 'Liberado Expedição' WHEN 'E' THEN 'Expedido'
      WHEN 'T' THEN 'Em Trânsito' WHEN 'F' THEN 'Fechado' WHEN 'R' THEN 'Recepcionado' WHEN 'C' THEN 'Cancelado'
      ELSE coalesce(p_situacao, '') END
  $$;

-- The refusal of a routine or a write that waited too long for an order another session holds.
CREATE FUNCTION pkg_ordem_transferencia.ordem_ocupada(p_id numeric) RETURNS void
  LANGUAGE plpgsql IMMUTABLE
  AS $$
BEGIN
  RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está sendo alterada por outro usuário. Tente novamente em instantes.',
    p_id;
END
$$;

-- The order, locked, after checking that the login may work with its origin or destination. Its
-- items are locked before it, in the order every writer of an item takes them: the item's row,
-- then the order (the item's guard asks for the order while the item is already held). Taking
-- the order first would let a release and an item change each hold what the other waits for.
-- The calling routine bounds the wait (lock_timeout): a session holding the order or one of its
-- items longer makes the routine give up with a message, having written nothing.
CREATE FUNCTION pkg_ordem_transferencia.bloqueia_ordem(p_id numeric) RETURNS morva_pcp.ordem_transferencia
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  ot morva_pcp.ordem_transferencia;
BEGIN
  BEGIN
    PERFORM 1 FROM morva_pcp.ordem_transferencia_item i WHERE i.id_ordem_transferencia = p_id
      ORDER BY i.id_ordem_transferencia_item FOR NO KEY UPDATE;
    SELECT * INTO ot FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = p_id FOR UPDATE;
  EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
    PERFORM pkg_ordem_transferencia.ordem_ocupada(p_id);
  END;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ATENÇÃO! Ordem de Transferência % não encontrada.', coalesce(p_id::text, '(vazia)');
  END IF;
  IF morva.permissao_empresa(ot.codigo_empresa) <> 1
     AND coalesce(morva.permissao_empresa(ot.codigo_empresa_destino), 0) <> 1 THEN
    RAISE EXCEPTION 'ATENÇÃO! O usuário % não tem permissão para as empresas da Ordem de Transferência %.',
      session_user, ot.id_ordem_transferencia;
  END IF;
  RETURN ot;
END
$$;

-- Creating or removing a sales order of the origin is for logins of the origin only.
CREATE FUNCTION pkg_ordem_transferencia.confere_origem(ot morva_pcp.ordem_transferencia, p_acao text) RETURNS void
  LANGUAGE plpgsql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF morva.permissao_empresa(ot.codigo_empresa) <> 1 THEN
    RAISE EXCEPTION 'ATENÇÃO! O usuário % não tem permissão para a empresa de origem % da Ordem de Transferência %: somente a origem pode %.',
      session_user, ot.codigo_empresa, ot.id_ordem_transferencia, p_acao;
  END IF;
END
$$;

-- What the host's later steps recorded on the order that keeps it from going back: its reception,
-- its incoming invoice, the outgoing invoice of its sales order and, when p_expedicao, its
-- shipping. Null when nothing does.
CREATE FUNCTION pkg_ordem_transferencia.impedimento(ot morva_pcp.ordem_transferencia, p_expedicao boolean)
  RETURNS text
  LANGUAGE plpgsql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  v_nota numeric;
BEGIN
  IF ot.id_recepcao_produto IS NOT NULL OR ot.situacao = 'R'
     OR EXISTS (SELECT 1 FROM morva_pcp.ordem_transferencia_item i
                 WHERE i.id_ordem_transferencia = ot.id_ordem_transferencia
                   AND (coalesce(i.quantidade_recebida, 0) <> 0 OR coalesce(i.peso_recebido, 0) <> 0)) THEN
    RETURN 'já foi recepcionada no destino' || coalesce(' (recepção ' || ot.id_recepcao_produto || ')', '');
  END IF;
  IF ot.sequencial_nota_entrada IS NOT NULL THEN
    RETURN format('já tem a Nota Fiscal de entrada %s registrada no destino', ot.sequencial_nota_entrada);
  END IF;
  SELECT ns.nota_saida INTO v_nota FROM morva_mat.nota_saida ns
   WHERE ns.sequencial_pedido = ot.transf_sequencial_pedido
   ORDER BY ns.nota_saida LIMIT 1;
  v_nota := coalesce(v_nota, ot.transf_numero_nota_saida);
  IF v_nota IS NOT NULL THEN
    RETURN format('já tem a Nota Fiscal de saída %s emitida. Cancele a nota antes', v_nota);
  END IF;
  IF p_expedicao AND (ot.situacao IN ('E', 'T', 'F') OR ot.transf_romaneio IS NOT NULL
       OR EXISTS (SELECT 1 FROM morva_pcp.ordem_transferencia_item i
                   WHERE i.id_ordem_transferencia = ot.id_ordem_transferencia
                     AND (coalesce(i.quantidade_expedido, 0) <> 0 OR coalesce(i.peso_expedido, 0) <> 0))) THEN
    RETURN 'já foi expedida' || coalesce(' (romaneio ' || ot.transf_romaneio || ')', '');
  END IF;
  RETURN NULL;
END
$$;

-- Removes the sales order a release created for the order and clears the links and the release
-- columns. The caller has made sure that no invoice stands on it (impedimento).
CREATE FUNCTION pkg_ordem_transferencia.retira_pedido(ot morva_pcp.ordem_transferencia) RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  UPDATE morva_pcp.ordem_transferencia_item SET sequencial_item_pedido = NULL
   WHERE id_ordem_transferencia = ot.id_ordem_transferencia AND sequencial_item_pedido IS NOT NULL;
  UPDATE morva_pcp.ordem_transferencia
     SET transf_sequencial_pedido = NULL, data_liberacao_expedicao = NULL, usuario_liberacao_expedicao = NULL
   WHERE id_ordem_transferencia = ot.id_ordem_transferencia;
  DELETE FROM morva_ven.pedido WHERE id_ordem_transferencia = ot.id_ordem_transferencia;
END
$$;

CREATE FUNCTION pkg_ordem_transferencia.liberar_ordem_transferencia(p_id numeric, p_nome_terminal text)
  RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  SET lock_timeout = '3s'
  AS $$
DECLARE
  ot morva_pcp.ordem_transferencia;
  par morva_pcp.parametros_transferencia;
  cli morva_fin.cliente;
  v_especie numeric;
  v_pedido numeric;
  v_itens text;
BEGIN
  ot := pkg_ordem_transferencia.bloqueia_ordem(p_id);
  PERFORM pkg_ordem_transferencia.confere_origem(ot, 'liberá-la');
  IF ot.situacao <> 'P' THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação %. Somente uma Ordem de Transferência Pendente pode ser liberada.',
      ot.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(ot.situacao);
  END IF;
  IF coalesce(ot.transf_sequencial_pedido, 0) <> 0 THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % já tem o pedido % vinculado.',
      ot.id_ordem_transferencia, ot.transf_sequencial_pedido;
  END IF;
  IF ot.codigo_empresa_destino IS NULL THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % não tem empresa de destino. Informe o destino antes de liberar.',
      ot.id_ordem_transferencia;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM morva_pcp.ordem_transferencia_item i
                  WHERE i.id_ordem_transferencia = ot.id_ordem_transferencia) THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % não tem itens. Inclua os produtos antes de liberar.',
      ot.id_ordem_transferencia;
  END IF;
  SELECT string_agg(p.codigo_produto || ' - ' || p.descricao, ', ' ORDER BY i.id_ordem_transferencia_item) INTO v_itens
    FROM morva_pcp.ordem_transferencia_item i
    JOIN morva_ven.produto p ON p.sequencial_produto = i.sequencial_produto
   WHERE i.id_ordem_transferencia = ot.id_ordem_transferencia AND coalesce(i.valor_unitario, 0) <= 0;
  IF v_itens IS NOT NULL THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % tem item sem valor unitário: %. Informe o valor antes de liberar.',
      ot.id_ordem_transferencia, v_itens;
  END IF;

  SELECT * INTO par FROM morva_pcp.parametros_transferencia p
   WHERE p.codigo_empresa = ot.codigo_empresa ORDER BY p.id_parametro_transferencia LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ATENÇÃO! Não existem Parâmetros de Transferência cadastrados para a empresa %.', ot.codigo_empresa;
  END IF;
  SELECT c.* INTO cli FROM morva_fin.cliente c JOIN morva_fis.empresa e ON e.cgc = c.cgc
   WHERE e.codigo_empresa = ot.codigo_empresa_destino ORDER BY c.codigo_cliente LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ATENÇÃO! A empresa de destino % não está cadastrada como cliente (mesmo CNPJ). Cadastre o cliente antes de liberar.',
      ot.codigo_empresa_destino;
  END IF;
  SELECT ec.id_especie_cobranca INTO v_especie FROM morva_fin.especie_cobranca_cliente ec
   WHERE ec.codigo_cliente = cli.codigo_cliente ORDER BY ec.id_especie_cobranca LIMIT 1;

  v_pedido := nextval('morva_ven.sq_pedido');
  INSERT INTO morva_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
         sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca, sequencial_categoria_pedido,
         sequencial_regiao_venda, data_pedido, data_entrega, situacao, id_ordem_transferencia, nome_terminal, usuario,
         observacao)
  VALUES (v_pedido, ot.codigo_empresa, cli.codigo_cliente, par.codigo_representante_ot,
         par.sequencial_tabela_preco_ot, par.sequencial_condicao_pagto_ot,
         coalesce(v_especie, par.id_especie_cobranca_ot), par.sequencial_categoria_pedido_ot,
         cli.sequencial_regiao_venda, clock_timestamp()::timestamp(0), coalesce(ot.data_embarque, current_date), 'A',
         ot.id_ordem_transferencia, left(p_nome_terminal, 60), session_user,
         'Ordem de Transferência ' || ot.id_ordem_transferencia);

  -- One sales item per order item; a unit item's weight comes from the product's net weight.
  INSERT INTO morva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade,
         quantidade, peso, valor_unitario, valor_total, id_ordem_transferencia_item)
  SELECT nextval('morva_ven.sq_item_pedido'), v_pedido, i.sequencial_produto, i.tipo_unidade, i.quantidade,
         CASE WHEN i.tipo_unidade = 'P' THEN i.quantidade ELSE round(i.quantidade * coalesce(p.peso_liquido, 0), 3) END,
         i.valor_unitario,
         round(i.valor_unitario * CASE
                 WHEN i.tipo_unidade = 'U' AND coalesce(p.codigo_unidade_peso, p.codigo_unidade_medida) = 'KG'
                   THEN i.quantidade * coalesce(p.peso_liquido, 0)
                 ELSE i.quantidade END, 2),
         i.id_ordem_transferencia_item
    FROM morva_pcp.ordem_transferencia_item i
    JOIN morva_ven.produto p ON p.sequencial_produto = i.sequencial_produto
   WHERE i.id_ordem_transferencia = ot.id_ordem_transferencia
   ORDER BY i.id_ordem_transferencia_item;

  UPDATE morva_pcp.ordem_transferencia_item i SET sequencial_item_pedido = ip.sequencial_item_pedido
    FROM morva_ven.item_pedido ip
   WHERE ip.sequencial_pedido = v_pedido AND ip.id_ordem_transferencia_item = i.id_ordem_transferencia_item;

  UPDATE morva_pcp.ordem_transferencia
     SET situacao = 'L', transf_sequencial_pedido = v_pedido,
         data_liberacao_expedicao = clock_timestamp()::timestamp(0), usuario_liberacao_expedicao = session_user
   WHERE id_ordem_transferencia = ot.id_ordem_transferencia;
END
$$;

-- Takes a release back: the sales order goes, and so does what shipping recorded on an order of
-- operation 'A' shipped without an invoice. A pending order still linked to a sales order (left
-- by writes from before the orders were guarded) can be undone too, so it is never stuck.
CREATE FUNCTION pkg_ordem_transferencia.desfazer_ordem_transferencia(p_id numeric) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  SET lock_timeout = '3s'
  AS $$
DECLARE
  ot morva_pcp.ordem_transferencia;
  v_impedimento text;
BEGIN
  ot := pkg_ordem_transferencia.bloqueia_ordem(p_id);
  PERFORM pkg_ordem_transferencia.confere_origem(ot, 'desfazer a sua liberação');
  IF NOT (ot.situacao = 'L' OR (ot.situacao = 'E' AND ot.operacao = 'A')
          OR (ot.situacao = 'P' AND coalesce(ot.transf_sequencial_pedido, 0) <> 0)) THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % está na situação %. Somente é possível desfazer a liberação de uma Ordem de Transferência Liberada para Expedição (ou Expedida, na operação A).',
      ot.id_ordem_transferencia, pkg_ordem_transferencia.descricao_situacao(ot.situacao);
  END IF;
  v_impedimento := pkg_ordem_transferencia.impedimento(ot, false);
  IF v_impedimento IS NOT NULL THEN
    RAISE EXCEPTION 'ATENÇÃO! A liberação da Ordem de Transferência % não pode ser desfeita: %.',
      ot.id_ordem_transferencia, v_impedimento;
  END IF;
  PERFORM pkg_ordem_transferencia.retira_pedido(ot);
  UPDATE morva_pcp.ordem_transferencia_item SET quantidade_expedido = NULL, peso_expedido = NULL
   WHERE id_ordem_transferencia = ot.id_ordem_transferencia
     AND (quantidade_expedido IS NOT NULL OR peso_expedido IS NOT NULL);
  UPDATE morva_pcp.ordem_transferencia
     SET situacao = 'P', transf_numero_nota_saida = NULL, transf_data_emissao_ns = NULL, transf_romaneio = NULL,
         transf_seq_transportadora = NULL, transf_placa_veiculo = NULL
   WHERE id_ordem_transferencia = ot.id_ordem_transferencia;
END
$$;

-- Cancels an order that nothing after the release stands on: a shipped, invoiced or received
-- order is refused, naming what keeps it. A release is taken back with the cancellation.
CREATE FUNCTION pkg_ordem_transferencia.cancelar_ordem_transferencia(p_id numeric, p_motivo text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  SET standard_conforming_strings = on
  SET lock_timeout = '3s'
  AS $$
DECLARE
  ot morva_pcp.ordem_transferencia;
  v_impedimento text;
BEGIN
  ot := pkg_ordem_transferencia.bloqueia_ordem(p_id);
  IF ot.situacao = 'C' THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % já está Cancelada.', ot.id_ordem_transferencia;
  END IF;
  IF length(regexp_replace(coalesce(p_motivo, ''), '^[\s[:cntrl:]]+|[\s[:cntrl:]]+$', '', 'g')) < 10 THEN
    RAISE EXCEPTION 'ATENÇÃO! O Motivo Cancelamento deverá conter no mínimo 10 caracteres. Por favor verifique.';
  END IF;
  v_impedimento := pkg_ordem_transferencia.impedimento(ot, true);
  IF v_impedimento IS NOT NULL THEN
    RAISE EXCEPTION 'ATENÇÃO! A Ordem de Transferência % não pode ser cancelada: %.',
      ot.id_ordem_transferencia, v_impedimento;
  END IF;
  IF coalesce(ot.transf_sequencial_pedido, 0) <> 0 THEN
    PERFORM pkg_ordem_transferencia.confere_origem(ot, 'cancelar uma Ordem de Transferência liberada');
    PERFORM pkg_ordem_transferencia.retira_pedido(ot);
  END IF;
  UPDATE morva_pcp.ordem_transferencia
     SET situacao = 'C', data_cancelamento = clock_timestamp()::timestamp(0), motivo_cancelamento = p_motivo,
         usuario_cancelamento = session_user
   WHERE id_ordem_transferencia = ot.id_ordem_transferencia;
END
$$;

-- Only the three operations are the module's to call.
REVOKE ALL ON FUNCTION pkg_ordem_transferencia.bloqueia_ordem(numeric),
  pkg_ordem_transferencia.confere_origem(morva_pcp.ordem_transferencia, text),
  pkg_ordem_transferencia.impedimento(morva_pcp.ordem_transferencia, boolean),
  pkg_ordem_transferencia.retira_pedido(morva_pcp.ordem_transferencia),
  pkg_ordem_transferencia.liberar_ordem_transferencia(numeric, text),
  pkg_ordem_transferencia.desfazer_ordem_transferencia(numeric),
  pkg_ordem_transferencia.cancelar_ordem_transferencia(numeric, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pkg_ordem_transferencia.liberar_ordem_transferencia(numeric, text),
  pkg_ordem_transferencia.desfazer_ordem_transferencia(numeric),
  pkg_ordem_transferencia.cancelar_ordem_transferencia(numeric, text) TO morva_user;
