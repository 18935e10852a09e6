-- Sales: lines, products, price tables with liberated prices and promotions, order
-- categories, carriers, and the sales orders that the release of a transfer order creates.

CREATE TABLE morva_ven.regiao_venda (
  sequencial_regiao_venda  numeric(10) PRIMARY KEY,
  descricao                varchar(60) NOT NULL
);

CREATE TABLE morva_ven.condicao_pagamento (
  sequencial_condicao_pagamento  numeric(10) PRIMARY KEY,
  descricao                      varchar(60) NOT NULL
);

CREATE TABLE morva_ven.linha (
  sequencial_linha  numeric(10) PRIMARY KEY,
  descricao         varchar(60) NOT NULL
);

CREATE TABLE morva_ven.produto (
  sequencial_produto             numeric(10) PRIMARY KEY,
  codigo_produto                 varchar(20) NOT NULL UNIQUE,
  descricao                      varchar(100) NOT NULL,
  sequencial_linha               numeric(10) REFERENCES morva_ven.linha,
  tipo_unidade_expedicao         varchar(1) NOT NULL DEFAULT 'U' CHECK (tipo_unidade_expedicao IN ('U', 'P')),
  codigo_unidade_medida          varchar(6),
  codigo_unidade_peso            varchar(6),
  peso_liquido                   numeric(15,3),
  codigo_material                numeric(10),
  permite_carregar_producao_dia  numeric(1) NOT NULL DEFAULT 0
);
CREATE INDEX ix_produto_linha ON morva_ven.produto (sequencial_linha);

CREATE TABLE morva_ven.linha_representante (
  sequencial_linha      numeric(10) NOT NULL REFERENCES morva_ven.linha,
  codigo_representante  numeric(10) NOT NULL REFERENCES morva_fin.representante,
  PRIMARY KEY (codigo_representante, sequencial_linha)
);

-- A price table may name a base table whose prices are the floor of its own.
CREATE TABLE morva_ven.tabela_preco (
  sequencial_tabela_preco  numeric(10) PRIMARY KEY,
  numero_tabela            numeric(10) NOT NULL,
  descricao                varchar(60) NOT NULL,
  codigo_empresa           numeric(4) REFERENCES morva_fis.empresa,
  sequencial_tabela_base   numeric(10) REFERENCES morva_ven.tabela_preco
);

-- preco is the list price; preco_minimo and preco_maximo bound it (no minimum when null, the
-- list price as maximum when null).
CREATE TABLE morva_ven.item_preco (
  sequencial_tabela_preco  numeric(10) NOT NULL REFERENCES morva_ven.tabela_preco ON DELETE CASCADE,
  sequencial_produto       numeric(10) NOT NULL REFERENCES morva_ven.produto,
  preco                    numeric(15,4) NOT NULL DEFAULT 0,
  preco_minimo             numeric(15,4),
  preco_maximo             numeric(15,4),
  venda_liberada           numeric(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (sequencial_tabela_preco, sequencial_produto)
);

CREATE TABLE morva_ven.liberacao_preco (
  id_liberacao_preco             numeric(10) PRIMARY KEY,
  sequencial_tabela_preco        numeric(10) NOT NULL REFERENCES morva_ven.tabela_preco ON DELETE CASCADE,
  sequencial_produto             numeric(10) NOT NULL REFERENCES morva_ven.produto,
  codigo_empresa                 numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  codigo_representante           numeric(10) NOT NULL REFERENCES morva_fin.representante,
  codigo_cliente                 numeric(10) NOT NULL REFERENCES morva_fin.cliente,
  rede                           numeric(1) NOT NULL DEFAULT 0 CHECK (rede IN (0, 1)),
  data_vencimento                date NOT NULL,
  data_vencimento_final          date,
  sequencial_condicao_pagamento  numeric(10) REFERENCES morva_ven.condicao_pagamento,
  preco_liberado                 numeric(15,4) NOT NULL
);
CREATE INDEX ix_liberacao_preco_produto ON morva_ven.liberacao_preco (sequencial_tabela_preco, sequencial_produto);

-- Sales parameters per company.
CREATE TABLE morva_ven.parametros (
  codigo_empresa                 numeric(4) PRIMARY KEY REFERENCES morva_fis.empresa,
  liberar_preco_acordo_qtde_neg  numeric(1) NOT NULL DEFAULT 0
);

CREATE TABLE morva_ven.promocao (
  id_promocao              numeric(10) PRIMARY KEY,
  descricao                varchar(60) NOT NULL,
  codigo_empresa           numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  sequencial_tabela_preco  numeric(10) NOT NULL REFERENCES morva_ven.tabela_preco ON DELETE CASCADE,
  data_inicial             timestamp(0) NOT NULL,
  data_final               timestamp(0) NOT NULL,
  ativa                    numeric(1) NOT NULL DEFAULT 1
);

-- Discount in percent for a whole sales line.
CREATE TABLE morva_ven.promocao_linha (
  id_promocao       numeric(10) NOT NULL REFERENCES morva_ven.promocao ON DELETE CASCADE,
  sequencial_linha  numeric(10) NOT NULL REFERENCES morva_ven.linha,
  desconto          numeric(9,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (id_promocao, sequencial_linha)
);

-- Discount for one product: a percentage (desconto) or an amount (valor_desconto).
CREATE TABLE morva_ven.promocao_produto (
  id_promocao         numeric(10) NOT NULL REFERENCES morva_ven.promocao ON DELETE CASCADE,
  sequencial_produto  numeric(10) NOT NULL REFERENCES morva_ven.produto,
  desconto            numeric(9,4),
  valor_desconto      numeric(15,4),
  PRIMARY KEY (id_promocao, sequencial_produto)
);

-- A promotion with rows here is only for these agents; without rows it is for every agent.
CREATE TABLE morva_ven.promocao_representante (
  id_promocao           numeric(10) NOT NULL REFERENCES morva_ven.promocao ON DELETE CASCADE,
  codigo_representante  numeric(10) NOT NULL REFERENCES morva_fin.representante,
  PRIMARY KEY (id_promocao, codigo_representante)
);

CREATE TABLE morva_ven.categoria_pedido (
  sequencial_categoria_pedido  numeric(10) PRIMARY KEY,
  descricao                    varchar(60) NOT NULL,
  bloqueio_por_limite          varchar(1) NOT NULL DEFAULT 'N',
  necessita_aprovacao          varchar(1) NOT NULL DEFAULT 'N',
  sub_operacao                 varchar(20),
  gerar_nota_remessa           varchar(1) NOT NULL DEFAULT 'N'
);

CREATE TABLE morva_ven.transportadora (
  sequencial_transportadora  numeric(10) PRIMARY KEY,
  razao_social               varchar(100) NOT NULL,
  cgc                        varchar(14)
);

-- Sales orders. A transfer order has at most one (id_ordem_transferencia is unique).
CREATE TABLE morva_ven.pedido (
  sequencial_pedido              numeric(10) PRIMARY KEY,
  codigo_empresa                 numeric(4) NOT NULL REFERENCES morva_fis.empresa,
  codigo_cliente                 numeric(10) NOT NULL REFERENCES morva_fin.cliente,
  codigo_representante           numeric(10) REFERENCES morva_fin.representante,
  sequencial_tabela_preco        numeric(10) REFERENCES morva_ven.tabela_preco,
  sequencial_condicao_pagamento  numeric(10) REFERENCES morva_ven.condicao_pagamento,
  id_especie_cobranca            numeric(10) REFERENCES morva_fin.especie_cobranca,
  sequencial_categoria_pedido    numeric(10) REFERENCES morva_ven.categoria_pedido,
  sequencial_regiao_venda        numeric(10),
  data_pedido                    timestamp(0) NOT NULL,
  data_entrega                   date,
  situacao                       varchar(1) NOT NULL DEFAULT 'A',
  id_ordem_transferencia         numeric(10) UNIQUE,
  nome_terminal                  varchar(60),
  usuario                        varchar(63) NOT NULL,
  observacao                     varchar(2000)
);

CREATE TABLE morva_ven.item_pedido (
  sequencial_item_pedido       numeric(10) PRIMARY KEY,
  sequencial_pedido            numeric(10) NOT NULL REFERENCES morva_ven.pedido ON DELETE CASCADE,
  sequencial_produto           numeric(10) NOT NULL REFERENCES morva_ven.produto,
  tipo_unidade                 varchar(1) NOT NULL CHECK (tipo_unidade IN ('U', 'P')),
  quantidade                   numeric(15,3) NOT NULL,
  peso                         numeric(15,3),
  valor_unitario               numeric(15,4) NOT NULL,
  valor_total                  numeric(15,2) NOT NULL,
  id_ordem_transferencia_item  numeric(10)
);
CREATE INDEX ix_item_pedido_pedido ON morva_ven.item_pedido (sequencial_pedido);

CREATE SEQUENCE morva_ven.sq_pedido;
CREATE SEQUENCE morva_ven.sq_item_pedido;
