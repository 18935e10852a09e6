-- What morva_user may do: read the host's tables, write what the module writes (transfer orders
-- and items, the session's hand-over rows and inconsistencies), draw the two order sequences.
-- Sales orders are written only by the release routines, never directly. Which orders a login
-- sees and which of their columns it may change in which situation is kept by the row-level
-- policies and the triggers of the transfer orders (routines/060_guarda_ordem_transferencia.sql).
GRANT SELECT ON ALL TABLES IN SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp TO morva_user;
GRANT INSERT, UPDATE, DELETE ON morva_pcp.ordem_transferencia, morva_pcp.ordem_transferencia_item TO morva_user;
GRANT INSERT, UPDATE, DELETE ON morva.morva_session TO morva_user;
GRANT INSERT, DELETE ON morva_fis.inconsistencia_contabilizacao, morva_fis.inconsistencia_sessao TO morva_user;
GRANT USAGE, SELECT ON SEQUENCE morva_pcp.sq_ordem_transferencia, morva_pcp.sq_ordem_transferencia_item TO morva_user;

-- The shipping side reads everything and records on the orders of its companies only the
-- shipping, invoice and reception columns and the situations that follow a release.
GRANT SELECT ON ALL TABLES IN SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp TO morva_expedicao;
GRANT UPDATE (situacao, transf_numero_nota_saida, transf_data_emissao_ns, transf_romaneio, transf_seq_transportadora,
              transf_placa_veiculo, sequencial_nota_entrada, data_entrada_nota, situacao_nota_entrada,
              id_recepcao_produto, data_recepcao_produto, situacao_recepcao)
  ON morva_pcp.ordem_transferencia TO morva_expedicao;
GRANT UPDATE (quantidade_expedido, peso_expedido, quantidade_recebida, peso_recebido)
  ON morva_pcp.ordem_transferencia_item TO morva_expedicao;
