-- What the demo group's clerks did with the module once it was installed: releases and a
-- cancellation through the module's routines, as the application's login; then what shipping,
-- transport and reception recorded later.
SET SESSION AUTHORIZATION morva_app;
SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(id, 'EXPEDICAO01')
  FROM unnest(ARRAY[4, 5, 6, 7, 8, 9, 13, 15]) AS id ORDER BY id;
SELECT pkg_ordem_transferencia.cancelar_ordem_transferencia(10, 'Cliente desistiu da transferência');
RESET SESSION AUTHORIZATION;

UPDATE morva_pcp.ordem_transferencia SET data_liberacao_expedicao = data_embarque - 1
 WHERE data_liberacao_expedicao IS NOT NULL;
UPDATE morva_pcp.ordem_transferencia SET data_cancelamento = current_date - 2 WHERE id_ordem_transferencia = 10;

-- What shipping, transport and reception recorded later.
INSERT INTO morva_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, codigo_empresa, sequencial_pedido, data_emissao, valor_total)
SELECT n.seq, n.nota, '1', ot.codigo_empresa, ot.transf_sequencial_pedido, ot.data_embarque, n.valor
  FROM (VALUES (1, 6, 10501, 25275.75), (2, 7, 20301, 9956.25), (3, 7, 20302, 6100.00),
               (4, 8, 10498, 22392.57), (5, 9, 30110, 18318.97), (6, 15, 10450, 13230.00)) AS n(seq, ordem, nota, valor)
  JOIN morva_pcp.ordem_transferencia ot ON ot.id_ordem_transferencia = n.ordem;

UPDATE morva_pcp.ordem_transferencia ot
   SET situacao = s.situacao, transf_numero_nota_saida = s.nota, transf_data_emissao_ns = s.emissao,
       transf_romaneio = s.romaneio, transf_seq_transportadora = s.transportadora, transf_placa_veiculo = s.placa,
       sequencial_nota_entrada = s.entrada, data_entrada_nota = s.data_entrada, situacao_nota_entrada = s.situacao_entrada,
       id_recepcao_produto = s.recepcao, data_recepcao_produto = s.data_recepcao, situacao_recepcao = s.situacao_recepcao
  FROM (VALUES
    (5, 'E', NULL, NULL::date, 5001, 2, 'MRV1A23', NULL, NULL::date, NULL, NULL, NULL::date, NULL),
    (6, 'E', 10501, current_date - 2, 5002, 1, 'ABC1D23', NULL, NULL, NULL, NULL, NULL, NULL),
    (7, 'T', 20301, current_date - 5, 5003, 2, 'MRV2B34', NULL, NULL, NULL, NULL, NULL, NULL),
    (8, 'F', 10498, current_date - 12, 4998, 1, 'QWE4R56', 7001, current_date - 8, 'A', NULL, NULL, NULL),
    (9, 'R', 30110, current_date - 15, 4990, 2, 'MRV3C45', 7002, current_date - 13, 'F', 8001, current_date - 12, 'E'),
    (15, 'R', 10450, current_date - 40, 4950, 1, 'ABC1D23', 7000, current_date - 34, 'V', 8000, current_date - 34, 'A'))
    AS s(ordem, situacao, nota, emissao, romaneio, transportadora, placa, entrada, data_entrada, situacao_entrada,
         recepcao, data_recepcao, situacao_recepcao)
 WHERE ot.id_ordem_transferencia = s.ordem;
