-- Transfer orders: parameters per origin company with their destinations, the orders, their
-- items, and the sequences of their ids.

CREATE TABLE morva_pcp.parametros_transferencia (
  id_parametro_transferencia      numeric(10) PRIMARY KEY,
  codigo_empresa                  numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  sequencial_tabela_preco_ot      numeric(10) REFERENCES morva_ven.tabela_preco,
  sequencial_condicao_pagto_ot    numeric(10) REFERENCES morva_ven.condicao_pagamento,
  id_especie_cobranca_ot          numeric(10) REFERENCES morva_fin.especie_cobranca,
  sequencial_categoria_pedido_ot  numeric(10) REFERENCES morva_ven.categoria_pedido,
  codigo_representante_ot         numeric(10) REFERENCES morva_fin.representante
);
CREATE INDEX ix_parametros_transferencia_empresa ON morva_pcp.parametros_transferencia (codigo_empresa);

CREATE TABLE morva_pcp.parametros_transf_destino (
  id_parametros_transferencia  numeric(10) NOT NULL
    REFERENCES morva_pcp.parametros_transferencia ON DELETE CASCADE,
  codigo_empresa_destino       numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  dias_transito                numeric(4) NOT NULL DEFAULT 0,
  operacao                     varchar(1),
  PRIMARY KEY (id_parametros_transferencia, codigo_empresa_destino)
);

CREATE TABLE morva_pcp.ordem_transferencia (
  id_ordem_transferencia       numeric(10) PRIMARY KEY,
  codigo_empresa               numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  codigo_empresa_destino       numeric(4) REFERENCES morva_fis.empresa,
  data_embarque                date,
  previsao_chegada             date,
  data_abate                   date,
  observacao_expedicao         varchar(2000),
  situacao                     varchar(1) NOT NULL DEFAULT 'P'
    CHECK (situacao IN ('P', 'L', 'E', 'T', 'F', 'R', 'C', 'D')),
  operacao                     varchar(1),
  transf_numero_nota_saida     numeric(10),
  transf_data_emissao_ns       date,
  transf_romaneio              numeric(10),
  transf_seq_transportadora    numeric(10) REFERENCES morva_ven.transportadora,
  transf_placa_veiculo         varchar(10),
  transf_sequencial_pedido     numeric(10) REFERENCES morva_ven.pedido,
  data_liberacao_expedicao     timestamp(0),
  usuario_liberacao_expedicao  varchar(63),
  data_cancelamento            timestamp(0),
  motivo_cancelamento          varchar(2000),
  usuario_cancelamento         varchar(63),
  sequencial_nota_entrada      numeric(10),
  data_entrada_nota            date,
  situacao_nota_entrada        varchar(1),
  id_recepcao_produto          numeric(10),
  data_recepcao_produto        date,
  situacao_recepcao            varchar(1)
);
-- The list filters on the origin or the destination and a shipping period.
CREATE INDEX ix_ordem_transferencia_origem ON morva_pcp.ordem_transferencia (codigo_empresa, data_embarque);
CREATE INDEX ix_ordem_transferencia_destino ON morva_pcp.ordem_transferencia (codigo_empresa_destino, data_embarque);
CREATE INDEX ix_ordem_transferencia_embarque ON morva_pcp.ordem_transferencia (data_embarque);
CREATE INDEX ix_ordem_transferencia_pedido ON morva_pcp.ordem_transferencia (transf_sequencial_pedido)
  WHERE transf_sequencial_pedido IS NOT NULL;

ALTER TABLE morva_ven.pedido ADD FOREIGN KEY (id_ordem_transferencia)
  REFERENCES morva_pcp.ordem_transferencia;

-- A product appears at most once per order; the key also serves reading an order's items.
-- Items go with their order when a pending order is deleted.
CREATE TABLE morva_pcp.ordem_transferencia_item (
  id_ordem_transferencia_item    numeric(10) PRIMARY KEY,
  id_ordem_transferencia         numeric(10) NOT NULL
    REFERENCES morva_pcp.ordem_transferencia ON DELETE CASCADE,
  sequencial_produto             numeric(10) NOT NULL REFERENCES morva_ven.produto,
  tipo_unidade                   varchar(1) NOT NULL CHECK (tipo_unidade IN ('U', 'P')),
  quantidade                     numeric(15,3) NOT NULL CHECK (quantidade > 0),
  valor_unitario                 numeric(15,4),
  permite_carregar_producao_dia  numeric(1),
  sequencial_item_pedido         numeric(10) REFERENCES morva_ven.item_pedido,
  quantidade_expedido            numeric(15,3),
  peso_expedido                  numeric(15,3),
  quantidade_recebida            numeric(15,3),
  peso_recebido                  numeric(15,3),
  CONSTRAINT uk_ordem_transferencia_item_produto UNIQUE (id_ordem_transferencia, sequencial_produto)
);
CREATE INDEX ix_ordem_transferencia_item_pedido ON morva_pcp.ordem_transferencia_item (sequencial_item_pedido)
  WHERE sequencial_item_pedido IS NOT NULL;

CREATE SEQUENCE morva_pcp.sq_ordem_transferencia;
CREATE SEQUENCE morva_pcp.sq_ordem_transferencia_item;
