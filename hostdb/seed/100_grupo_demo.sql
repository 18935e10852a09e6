-- The demo group: five companies with transfer parameters, products, price tables with
-- liberated prices and promotions, agents, customers, and pending transfer orders (the demo load
-- then takes some of them through release, shipping and reception: demo/).
-- Dates are relative to the day the database is loaded, so the last 30 days show most orders.

INSERT INTO morva.config_morva (utiliza_tabela_preco, calculo_faturamento, nome_grupo)
VALUES (1, 'METODO_N', 'Grupo Morva Alimentos');

INSERT INTO morva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, cidade, uf, logotipo) VALUES
  (1, 'Morva Alimentos S.A.', 'Morva Matriz', '11222333000181', 'Chapecó', 'SC',
   decode('89504e470d0a1a0a0000000d4948445200000030000000180802000000339fe98b000000324944415478da63e052c91a548861d441a30e1a75d0a883b2fed3118c3a68d441a30e1a75d068493deaa051078d3a68c01100482f5dec84fa96d00000000049454e44ae426082', 'hex')),
  (2, 'Morva Alimentos Filial Sul Ltda', 'Morva Sul', '11222333000262', 'Passo Fundo', 'RS', NULL),
  (3, 'Morva Centro de Distribuição Norte Ltda', 'CD Norte', '11222333000343', 'Goiânia', 'GO', NULL),
  (4, 'Morva Abatedouro Oeste Ltda', 'Abatedouro Oeste', '11222333000424', 'Toledo', 'PR', NULL),
  (5, 'Morva Comercial Leste Ltda', 'Comercial Leste', '11222333000505', 'Vitória', 'ES', NULL);

-- The application's login works with every company and has no restriction.
INSERT INTO morva.usuario_empresa (usuario, codigo_empresa) SELECT 'morva_app', codigo_empresa FROM morva_fis.empresa;
INSERT INTO morva.usuario_restricao (usuario, no_insert, no_update, no_delete) VALUES ('morva_app', 0, 0, 0);

INSERT INTO morva_ven.regiao_venda VALUES (1, 'Sul'), (2, 'Centro-Oeste'), (3, 'Sudeste');
INSERT INTO morva_ven.condicao_pagamento VALUES (1, 'À vista'), (2, '28 dias'), (3, '28/56 dias');
INSERT INTO morva_ven.linha VALUES (1, 'Cortes Bovinos'), (2, 'Cortes Suínos'), (3, 'Embutidos'), (4, 'Miúdos');

INSERT INTO morva_fin.representante (codigo_representante, razao_social, percentual_limite_pedido, id_tipo_comissao) VALUES
  (1, 'Agente de Transferências Matriz', 5, 1),
  (2, 'Agente de Transferências Filiais', 3, 1),
  (3, 'Representante Externo Miúdos', 0, 2);
INSERT INTO morva_ven.linha_representante (codigo_representante, sequencial_linha) VALUES
  (1, 1), (1, 2), (1, 3), (2, 1), (2, 2), (2, 3), (3, 4);

-- Every company is also a customer (same tax number); all share the head office's number.
INSERT INTO morva_fin.cliente (codigo_cliente, razao_social, cgc, cgc_matriz, sequencial_regiao_venda) VALUES
  (101, 'Morva Alimentos S.A.', '11222333000181', '11222333000181', 1),
  (102, 'Morva Alimentos Filial Sul Ltda', '11222333000262', '11222333000181', 1),
  (103, 'Morva Centro de Distribuição Norte Ltda', '11222333000343', '11222333000181', 2),
  (104, 'Morva Abatedouro Oeste Ltda', '11222333000424', '11222333000181', 1),
  (105, 'Morva Comercial Leste Ltda', '11222333000505', '11222333000181', 3),
  (201, 'Supermercado Bom Preço Ltda', '44555666000170', '44555666000170', 3);

INSERT INTO morva_fin.especie_cobranca VALUES
  (1, 'Boleto Bancário'), (2, 'Depósito em Conta'), (3, 'Transferência entre Empresas');
INSERT INTO morva_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca) VALUES
  (101, 3), (102, 3), (103, 1), (103, 3), (104, 2), (201, 1);

INSERT INTO morva_ven.categoria_pedido
  (sequencial_categoria_pedido, descricao, bloqueio_por_limite, necessita_aprovacao, sub_operacao, gerar_nota_remessa) VALUES
  (1, 'Transferência', 'N', 'N', 'TRANSF', 'N'),
  (2, 'Transferência com Aprovação', 'S', 'S', 'TRANSF', 'N');

INSERT INTO morva_ven.transportadora VALUES
  (1, 'Transportadora Rápido Sul Ltda', '55666777000190'),
  (2, 'Frota Própria Morva', '11222333000181');

-- Products by weight ('P') and in units ('U'); prices of products with a weight unit are per
-- kilogram. 3002 and 4001 have no net weight; material 509 is blocked; 2003 is not released
-- for sale in the matrix's table.
INSERT INTO morva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, tipo_unidade_expedicao,
    codigo_unidade_medida, codigo_unidade_peso, peso_liquido, codigo_material, permite_carregar_producao_dia) VALUES
  (1, '1001', 'Picanha Bovina Resfriada', 1, 'P', 'KG', 'KG', 1.000, 501, 1),
  (2, '1002', 'Alcatra Bovina Resfriada Caixa 18kg', 1, 'U', 'CX', 'KG', 18.000, 502, 0),
  (3, '1003', 'Contra-filé Bovino Congelado', 1, 'P', 'KG', 'KG', 1.000, 503, 0),
  (4, '2001', 'Lombo Suíno Congelado Caixa 20kg', 2, 'U', 'CX', 'KG', 20.000, 504, 1),
  (5, '2002', 'Costela Suína Resfriada', 2, 'P', 'KG', 'KG', 1.000, 505, 0),
  (6, '3001', 'Linguiça Toscana Pacote 5kg', 3, 'U', 'PCT', NULL, 5.000, 506, 0),
  (7, '3002', 'Salsicha Hot Dog Caixa', 3, 'U', 'CX', NULL, 0, 507, 0),
  (8, '4001', 'Fígado Bovino Congelado', 4, 'P', 'KG', 'KG', NULL, 508, 0),
  (9, '1004', 'Maminha Bovina Resfriada', 1, 'P', 'KG', 'KG', 1.000, 509, 0),
  (10, '2003', 'Pernil Suíno Congelado', 2, 'P', 'KG', 'KG', 1.000, 510, 0);

INSERT INTO morva_mat.historico_bloqueio_material (id_historico, codigo_material, data, tipo, motivo) VALUES
  (1, 509, current_date - 100, 'D', 'Liberado após análise'),
  (2, 509, current_date - 5, 'B', 'Bloqueio sanitário'),
  (3, 503, current_date - 50, 'B', 'Inventário'),
  (4, 503, current_date - 20, 'D', 'Inventário concluído');

-- Table 200 (matrix) has table 100 as its base; table 300 (branches) has none.
INSERT INTO morva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa, sequencial_tabela_base) VALUES
  (1, 100, 'Tabela Base Transferências', 1, NULL),
  (2, 200, 'Tabela Transferência Matriz', 1, 1),
  (3, 300, 'Tabela Transferência Filiais', 2, NULL);
INSERT INTO morva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, preco_minimo, preco_maximo, venda_liberada) VALUES
  (1, 1, 36.0000, NULL, NULL, 1), (1, 2, 23.5000, NULL, NULL, 1), (1, 3, 41.0000, NULL, NULL, 1),
  (1, 4, 17.0000, NULL, NULL, 1), (1, 5, 11.8000, NULL, NULL, 1), (1, 7, 14.0000, NULL, NULL, 1),
  (1, 8, 9.0000, NULL, NULL, 1), (1, 9, 44.0000, NULL, NULL, 1), (1, 10, 13.0000, NULL, NULL, 1),
  (2, 1, 39.9000, 37.0000, 42.0000, 1), (2, 2, 24.9000, 23.5000, 26.5000, 1), (2, 3, 43.5000, 41.0000, 46.0000, 1),
  (2, 4, 18.0000, 17.0000, 19.0000, 1), (2, 5, 12.7500, 11.8000, 13.5000, 1), (2, 6, 31.0000, 29.0000, 33.0000, 1),
  (2, 7, 15.2000, 14.0000, 16.0000, 1), (2, 8, 9.9000, 9.0000, 10.5000, 1), (2, 9, 46.0000, 44.0000, 48.0000, 1),
  (2, 10, 13.9000, 13.0000, 15.0000, 0),
  (3, 1, 38.5000, 36.0000, 41.0000, 1), (3, 2, 24.5000, 23.0000, 26.0000, 1), (3, 4, 17.8500, 17.0000, 18.8000, 1),
  (3, 5, 12.5000, 11.5000, 13.5000, 1), (3, 6, 30.5000, 29.0000, 32.0000, 1), (3, 7, 15.0000, 14.0000, 16.0000, 1),
  (3, 8, 9.5000, NULL, NULL, 1);

INSERT INTO morva_ven.parametros (codigo_empresa, liberar_preco_acordo_qtde_neg) VALUES (1, 0), (2, 0), (3, 1), (4, 0);

-- Liberated prices of the matrix's table for its agent: picanha for the southern branch (one for
-- the 28-day condition, a lower one for any condition), alcatra for the whole group's network,
-- costela liberated at 0.
INSERT INTO morva_ven.liberacao_preco (id_liberacao_preco, sequencial_tabela_preco, sequencial_produto, codigo_empresa,
    codigo_representante, codigo_cliente, rede, data_vencimento, data_vencimento_final, sequencial_condicao_pagamento,
    preco_liberado) VALUES
  (1, 2, 1, 1, 1, 102, 0, current_date - 30, current_date + 60, 2, 38.5000),
  (2, 2, 1, 1, 1, 102, 0, current_date - 30, current_date + 60, NULL, 37.9000),
  (3, 2, 2, 1, 1, 101, 1, current_date - 30, current_date + 90, NULL, 25.0000),
  (4, 2, 5, 1, 1, 102, 0, current_date - 30, current_date + 60, NULL, 0);

INSERT INTO morva_ven.promocao (id_promocao, descricao, codigo_empresa, sequencial_tabela_preco, data_inicial, data_final, ativa) VALUES
  (1, 'Semana dos Embutidos', 1, 2, current_date - 10, current_date + 20, 1),
  (2, 'Suínos da Matriz', 1, 2, current_date - 10, current_date + 20, 1),
  (3, 'Bovinos (encerrada)', 1, 2, current_date - 10, current_date + 20, 0),
  (4, 'Suínos das Filiais', 2, 3, current_date - 10, current_date + 20, 1);
INSERT INTO morva_ven.promocao_linha (id_promocao, sequencial_linha, desconto) VALUES (1, 3, 10), (3, 1, 50), (4, 2, 8);
INSERT INTO morva_ven.promocao_produto (id_promocao, sequencial_produto, desconto, valor_desconto) VALUES
  (2, 4, 5, 0), (2, 5, 0, 2.0000), (2, 9, 5, 1.0000);
INSERT INTO morva_ven.promocao_representante (id_promocao, codigo_representante) VALUES (2, 1), (4, 3);

-- Transfer parameters: company 5 has none. The pairs 1 -> 4 and 4 -> 1 are of operation 'A'.
INSERT INTO morva_pcp.parametros_transferencia (id_parametro_transferencia, codigo_empresa, sequencial_tabela_preco_ot,
    sequencial_condicao_pagto_ot, id_especie_cobranca_ot, sequencial_categoria_pedido_ot, codigo_representante_ot) VALUES
  (1, 1, 2, 2, 3, 1, 1),
  (2, 2, 3, 1, 3, 2, 2),
  (3, 3, 3, 1, 3, 1, 2),
  (4, 4, 2, 2, 3, 1, 1);
INSERT INTO morva_pcp.parametros_transf_destino (id_parametros_transferencia, codigo_empresa_destino, dias_transito, operacao) VALUES
  (1, 2, 3, 'N'), (1, 3, 5, 'N'), (1, 4, 1, 'A'),
  (2, 1, 3, 'N'), (2, 3, 2, 'N'),
  (3, 1, 0, 'N'),
  (4, 1, 1, 'A');

-- Orders, all first pending; the releases and the cancellation below move them on.
INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, codigo_empresa_destino, data_embarque,
    previsao_chegada, data_abate, observacao_expedicao, situacao, operacao) VALUES
  (1, 1, 2, current_date + 2, current_date + 5, NULL, 'Carregar pela manhã', 'P', 'N'),
  (2, 1, 3, current_date - 1, current_date + 4, NULL, NULL, 'P', 'N'),
  (3, 2, 1, current_date, current_date + 3, NULL, 'Aguardando itens', 'P', 'N'),
  (4, 1, 2, current_date - 3, current_date, NULL, NULL, 'P', 'N'),
  (5, 1, 4, current_date - 7, current_date - 6, current_date - 8, 'Abate programado', 'P', 'A'),
  (6, 1, 3, current_date - 2, current_date + 3, NULL, NULL, 'P', 'N'),
  (7, 2, 1, current_date - 5, current_date - 2, NULL, 'Duas notas de saída', 'P', 'N'),
  (8, 1, 2, current_date - 12, current_date - 9, NULL, NULL, 'P', 'N'),
  (9, 3, 1, current_date - 15, current_date - 15, NULL, NULL, 'P', 'N'),
  (10, 1, 2, current_date - 6, current_date - 3, NULL, NULL, 'P', 'N'),
  (11, 2, 3, current_date - 4, current_date - 2, NULL, NULL, 'D', 'N'),
  (12, 4, 1, current_date + 1, current_date + 2, current_date, NULL, 'P', 'A'),
  (13, 3, 1, current_date - 20, current_date - 20, NULL, NULL, 'P', 'N'),
  (14, 1, 2, current_date - 45, current_date - 42, NULL, NULL, 'P', 'N'),
  (15, 1, 3, current_date - 40, current_date - 35, NULL, NULL, 'P', 'N');

INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, id_ordem_transferencia, sequencial_produto,
    tipo_unidade, quantidade, valor_unitario, permite_carregar_producao_dia, quantidade_expedido, peso_expedido,
    quantidade_recebida, peso_recebido) VALUES
  (1, 1, 1, 'P', 500.000, 38.5000, 1, NULL, NULL, NULL, NULL),
  (2, 1, 2, 'U', 40.000, 24.9000, 0, NULL, NULL, NULL, NULL),
  (3, 1, 6, 'U', 100.000, 31.0000, 0, NULL, NULL, NULL, NULL),
  (4, 2, 4, 'U', 30.000, 18.0000, 1, NULL, NULL, NULL, NULL),
  (5, 2, 5, 'P', 250.500, 12.7500, 0, NULL, NULL, NULL, NULL),
  (6, 4, 1, 'P', 300.000, 38.5000, 1, NULL, NULL, NULL, NULL),
  (7, 4, 4, 'U', 20.000, 18.0000, 1, NULL, NULL, NULL, NULL),
  (8, 5, 2, 'U', 60.000, 24.9000, 0, 60, 1075.400, NULL, NULL),
  (9, 6, 1, 'P', 420.000, 39.0000, 1, 28, 418.250, NULL, NULL),
  (10, 6, 4, 'U', 25.000, 18.0000, 1, 25, 498.000, NULL, NULL),
  (11, 7, 5, 'P', 800.000, 12.5000, 0, 40, 796.500, NULL, NULL),
  (12, 7, 6, 'U', 200.000, 30.5000, 0, 200, 1000.000, NULL, NULL),
  (13, 8, 2, 'U', 50.000, 24.9000, 0, 50, 899.300, NULL, NULL),
  (14, 9, 4, 'U', 35.000, 17.8500, 1, 35, 700.100, 35, 699.800),
  (15, 9, 1, 'P', 150.000, 38.5000, 1, 10, 151.200, 10, 151.000),
  (16, 10, 2, 'U', 10.000, 24.9000, 0, NULL, NULL, NULL, NULL),
  (17, 11, 5, 'P', 100.000, 12.5000, 0, NULL, NULL, NULL, NULL),
  (18, 13, 6, 'U', 80.000, 30.5000, 0, NULL, NULL, NULL, NULL),
  (19, 14, 1, 'P', 200.000, 38.0000, 1, NULL, NULL, NULL, NULL),
  (20, 15, 2, 'U', 30.000, 24.5000, 0, 30, 540.000, 30, 539.500);

SELECT setval('morva_pcp.sq_ordem_transferencia', (SELECT max(id_ordem_transferencia)::bigint FROM morva_pcp.ordem_transferencia));
SELECT setval('morva_pcp.sq_ordem_transferencia_item',
              (SELECT max(id_ordem_transferencia_item)::bigint FROM morva_pcp.ordem_transferencia_item));
