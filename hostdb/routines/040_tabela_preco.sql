-- The active promotions of a company's price table on a date that are open to the agent (a
-- promotion naming agents is only for them).
CREATE FUNCTION pkg_tabela_preco.promocoes_vigentes(
    p_codigo_empresa numeric, p_seq_tabela_preco numeric, p_data date, p_codigo_representante numeric)
  RETURNS TABLE (id_promocao numeric)
  LANGUAGE sql STABLE
  AS $$
    SELECT p.id_promocao
      FROM morva_ven.promocao p
     WHERE p.ativa = 1 AND p.codigo_empresa = p_codigo_empresa AND p.sequencial_tabela_preco = p_seq_tabela_preco
       AND p_data BETWEEN p.data_inicial::date AND p.data_final::date
       AND (NOT EXISTS (SELECT 1 FROM morva_ven.promocao_representante r WHERE r.id_promocao = p.id_promocao)
            OR EXISTS (SELECT 1 FROM morva_ven.promocao_representante r
                        WHERE r.id_promocao = p.id_promocao AND r.codigo_representante = p_codigo_representante))
  $$;

-- The price row of a product in a price table, as the sale of that product to a customer on a
-- date would see it: list price with its minimum and maximum, the base table's price, the best
-- liberated price and the promotional price. Always one row; what is missing reads as 0 or null.
--
-- Liberated price: the liberations of the table, product, company and agent that cover the date
-- and fit the customer (the customer itself, or with rede = 1 any customer of the same tax
-- number or head office), for the payment condition or for any condition; the exact condition
-- wins over a general one, then the lowest price. None while the company's sales parameters
-- set liberar_preco_acordo_qtde_neg.
-- Promotional price: the first active promotion of the company and table covering the date and
-- open to the agent, by the product's line (percent off the list price), else by the product
-- (percent or amount off; both or neither filled gives no promotion).
-- The sales region, charge species, commercial section and weight are taken for the call's
-- shape; no rule of this group depends on them.
CREATE FUNCTION pkg_tabela_preco.ppl_tabela_preco(
    p_seq_tabela_preco numeric, p_seq_produto numeric, p_codigo_empresa numeric, p_codigo_cliente numeric,
    p_seq_condicao_pagamento numeric, p_data date, p_sequencial_linha numeric, p_sequencial_regiao_venda numeric,
    p_codigo_representante numeric, p_seq_especie_cobranca numeric, p_id_secao_comercial numeric, p_peso numeric)
  RETURNS TABLE (
    sequencial_tabela_preco numeric, sequencial_produto numeric, tabela_preco_base numeric,
    sequencial_produto_base numeric, numero_tabela_base numeric, preco_base numeric, preco_minimo numeric,
    preco_liberado numeric, preco_promocao numeric, preco_tabela numeric, preco_maximo numeric)
  LANGUAGE plpgsql STABLE
  AS $$
#variable_conflict use_column
DECLARE
  v_base numeric;
  v_linha numeric;
  v_desconto numeric;
  v_valor_desconto numeric;
BEGIN
  sequencial_tabela_preco := p_seq_tabela_preco;
  sequencial_produto := p_seq_produto;

  SELECT coalesce(ip.preco, 0), coalesce(ip.preco_minimo, 0), coalesce(ip.preco_maximo, ip.preco, 0)
    INTO preco_tabela, preco_minimo, preco_maximo
    FROM morva_ven.item_preco ip
   WHERE ip.sequencial_tabela_preco = p_seq_tabela_preco AND ip.sequencial_produto = p_seq_produto;
  preco_tabela := coalesce(preco_tabela, 0);
  preco_minimo := coalesce(preco_minimo, 0);
  preco_maximo := coalesce(preco_maximo, 0);

  SELECT t.sequencial_tabela_base INTO v_base
    FROM morva_ven.tabela_preco t WHERE t.sequencial_tabela_preco = p_seq_tabela_preco;
  tabela_preco_base := coalesce(v_base, 0);
  preco_base := 0;
  IF v_base IS NOT NULL THEN
    SELECT b.numero_tabela INTO numero_tabela_base
      FROM morva_ven.tabela_preco b WHERE b.sequencial_tabela_preco = v_base;
    SELECT ip.sequencial_produto, coalesce(ip.preco, 0) INTO sequencial_produto_base, preco_base
      FROM morva_ven.item_preco ip
     WHERE ip.sequencial_tabela_preco = v_base AND ip.sequencial_produto = p_seq_produto;
    preco_base := coalesce(preco_base, 0);
  END IF;

  SELECT lp.preco_liberado INTO preco_liberado
    FROM morva_ven.liberacao_preco lp
   WHERE lp.sequencial_tabela_preco = p_seq_tabela_preco
     AND lp.sequencial_produto = p_seq_produto
     AND lp.codigo_empresa = p_codigo_empresa
     AND lp.codigo_representante = p_codigo_representante
     AND coalesce((SELECT par.liberar_preco_acordo_qtde_neg FROM morva_ven.parametros par
                    WHERE par.codigo_empresa = p_codigo_empresa), 0) = 0
     AND ((lp.rede = 0 AND lp.codigo_cliente = p_codigo_cliente)
          OR (lp.rede = 1 AND lp.codigo_cliente IN (
                SELECT outro.codigo_cliente
                  FROM morva_fin.cliente cli
                  JOIN morva_fin.cliente outro ON outro.cgc = cli.cgc OR outro.cgc_matriz = cli.cgc_matriz
                 WHERE cli.codigo_cliente = p_codigo_cliente)))
     AND p_data BETWEEN lp.data_vencimento AND coalesce(lp.data_vencimento_final, lp.data_vencimento)
     AND (lp.sequencial_condicao_pagamento = p_seq_condicao_pagamento OR lp.sequencial_condicao_pagamento IS NULL)
   ORDER BY lp.sequencial_condicao_pagamento NULLS LAST, lp.preco_liberado NULLS LAST
   LIMIT 1;
  preco_liberado := coalesce(preco_liberado, 0);

  SELECT coalesce(pr.sequencial_linha, p_sequencial_linha) INTO v_linha
    FROM morva_ven.produto pr WHERE pr.sequencial_produto = p_seq_produto;
  v_linha := coalesce(v_linha, p_sequencial_linha);

  SELECT pl.desconto INTO v_desconto
    FROM pkg_tabela_preco.promocoes_vigentes(p_codigo_empresa, p_seq_tabela_preco, p_data, p_codigo_representante) p
    JOIN morva_ven.promocao_linha pl ON pl.id_promocao = p.id_promocao
   WHERE pl.sequencial_linha = v_linha
   ORDER BY p.id_promocao
   LIMIT 1;
  IF FOUND THEN
    preco_promocao := round(preco_tabela - coalesce(v_desconto, 0) * preco_tabela / 100, 4);
  ELSE
    SELECT coalesce(pp.desconto, 0), coalesce(pp.valor_desconto, 0) INTO v_desconto, v_valor_desconto
      FROM pkg_tabela_preco.promocoes_vigentes(p_codigo_empresa, p_seq_tabela_preco, p_data, p_codigo_representante) p
      JOIN morva_ven.promocao_produto pp ON pp.id_promocao = p.id_promocao
     WHERE pp.sequencial_produto = p_seq_produto
     ORDER BY p.id_promocao
     LIMIT 1;
    preco_promocao := CASE
      WHEN NOT FOUND THEN 0
      WHEN v_desconto <> 0 AND v_valor_desconto = 0 THEN round(preco_tabela - v_desconto * preco_tabela / 100, 4)
      WHEN v_desconto = 0 AND v_valor_desconto <> 0 THEN preco_tabela - v_valor_desconto
      ELSE 0 END;
  END IF;

  RETURN NEXT;
END
$$;
