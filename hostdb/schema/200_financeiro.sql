-- Customers, charge species and sales agents.

CREATE TABLE morva_fin.cliente (
  codigo_cliente           numeric(10) PRIMARY KEY,
  razao_social             varchar(100) NOT NULL,
  cgc                      varchar(14) NOT NULL,
  cgc_matriz               varchar(14),
  sequencial_regiao_venda  numeric(10)
);
CREATE INDEX ix_cliente_cgc ON morva_fin.cliente (cgc);
CREATE INDEX ix_cliente_cgc_matriz ON morva_fin.cliente (cgc_matriz);

CREATE TABLE morva_fin.especie_cobranca (
  id_especie_cobranca  numeric(10) PRIMARY KEY,
  descricao            varchar(60) NOT NULL
);

CREATE TABLE morva_fin.especie_cobranca_cliente (
  id_especie_cobranca  numeric(10) NOT NULL REFERENCES morva_fin.especie_cobranca,
  codigo_cliente       numeric(10) NOT NULL REFERENCES morva_fin.cliente ON DELETE CASCADE,
  PRIMARY KEY (codigo_cliente, id_especie_cobranca)
);

CREATE TABLE morva_fin.representante (
  codigo_representante      numeric(10) PRIMARY KEY,
  razao_social              varchar(100) NOT NULL,
  percentual_limite_pedido  numeric(7,2) NOT NULL DEFAULT 0,
  id_tipo_comissao          numeric(10)
);
