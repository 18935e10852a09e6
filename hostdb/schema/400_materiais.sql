-- Materials: block history and outgoing invoices.

-- tipo 'B' blocks the material, any other entry ('D') frees it; the latest entry counts.
CREATE TABLE morva_mat.historico_bloqueio_material (
  id_historico     numeric(10) PRIMARY KEY,
  codigo_material  numeric(10) NOT NULL,
  data             timestamp(0) NOT NULL,
  tipo             varchar(1) NOT NULL,
  motivo           varchar(200)
);
CREATE INDEX ix_historico_bloqueio_material ON morva_mat.historico_bloqueio_material (codigo_material, data);

-- Outgoing invoices ("Nota Saída") of a sales order.
CREATE TABLE morva_mat.nota_saida (
  sequencial_nota_saida  numeric(10) PRIMARY KEY,
  nota_saida             numeric(10) NOT NULL,
  serie                  varchar(3) NOT NULL DEFAULT '1',
  codigo_empresa         numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  sequencial_pedido      numeric(10) REFERENCES morva_ven.pedido,
  data_emissao           date NOT NULL,
  valor_total            numeric(15,2) NOT NULL DEFAULT 0
);
CREATE INDEX ix_nota_saida_pedido ON morva_mat.nota_saida (sequencial_pedido);
