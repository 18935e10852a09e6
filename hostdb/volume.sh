#!/usr/bin/env bash
# Adds transfer orders in bulk to database DB, for benchmarks:
#   hostdb/volume.sh DB ORDERS ITEMS_PER_ORDER FROM_DATE TO_DATE [COMPANY]
# ORDERS orders of ITEMS_PER_ORDER items each (distinct products), shipping dates spread evenly
# over FROM_DATE..TO_DATE (YYYY-MM-DD), situations mixed (released and later ones with their
# sales order, shipped and later ones with an outgoing invoice). Without COMPANY the orders go
# between the configured origin/destination pairs; with COMPANY every order has that origin and
# one of the other companies as destination. The demo group's company 5 has no orders of its
# own, so "N orders of history, then exactly M orders in a window for one company" is:
#   volume.sh DB N 5 2015-01-01 2024-12-31 && volume.sh DB M 5 2025-01-01 2025-01-30 5
# A whole group: with VOLUME_COMPANIES=N the group first grows to companies 1..N (the new ones
# permitted to every login that may use company 1, with company 1's transfer parameters, each sending
# to the next two new ones); with VOLUME_FROM_COMPANY=K the orders go only between configured pairs
# of companies K and above. So "200 000 orders of 15 other companies inside company 5's window":
#   VOLUME_COMPANIES=20 VOLUME_FROM_COMPANY=6 volume.sh DB 200000 1 FROM TO
# Connection from the PG* environment (a superuser: foreign-key triggers are skipped while the
# generated rows, consistent by construction, go in; the order totals are then written at once).
set -euo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 DB ORDERS ITEMS_PER_ORDER FROM_DATE TO_DATE [COMPANY]" >&2
  exit 2
fi
db=$1 orders=$2 items=$3 from=$4 to=$5 company=${6:-}
[[ $orders =~ ^[0-9]+$ && $items =~ ^[1-9][0-9]*$ ]] || { echo "ORDERS and ITEMS_PER_ORDER are whole numbers" >&2; exit 2; }
[[ -z $company || $company =~ ^[0-9]+$ ]] || { echo "COMPANY is a company code" >&2; exit 2; }
companies=${VOLUME_COMPANIES:-0} first=${VOLUME_FROM_COMPANY:-0}
[[ $companies =~ ^[0-9]+$ && $first =~ ^[0-9]+$ ]] || { echo "VOLUME_COMPANIES and VOLUME_FROM_COMPANY are whole numbers" >&2; exit 2; }

psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v orders="$orders" -v items="$items" -v from="$from" -v to="$to" \
  -v company="$company" -v companies="$companies" -v first="$first" >/dev/null <<'SQL'
BEGIN;
SET LOCAL session_replication_role = replica;

-- The group's further companies, their permissions and transfer parameters.
INSERT INTO morva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, cidade, uf)
SELECT g, 'Empresa de volume ' || g, 'Volume ' || g, lpad((99000000000000 + g)::text, 14, '0'), 'Chapecó', 'SC'
  FROM generate_series(1, :companies) g
 WHERE NOT EXISTS (SELECT 1 FROM morva_fis.empresa e WHERE e.codigo_empresa = g);
INSERT INTO morva.usuario_empresa (usuario, codigo_empresa)
SELECT u.usuario, e.codigo_empresa
  FROM morva.usuario_empresa u CROSS JOIN morva_fis.empresa e
 WHERE u.codigo_empresa = 1 AND e.codigo_empresa <= :companies
ON CONFLICT DO NOTHING;
CREATE TEMP TABLE vol_novas ON COMMIT DROP AS
SELECT e.codigo_empresa, row_number() OVER (ORDER BY e.codigo_empresa) - 1 AS k
  FROM morva_fis.empresa e
 WHERE e.codigo_empresa <= :companies
   AND NOT EXISTS (SELECT 1 FROM morva_pcp.parametros_transferencia p WHERE p.codigo_empresa = e.codigo_empresa)
   AND EXISTS (SELECT 1 FROM morva_pcp.parametros_transferencia p WHERE p.codigo_empresa = 1);
INSERT INTO morva_pcp.parametros_transferencia (id_parametro_transferencia, codigo_empresa, sequencial_tabela_preco_ot,
       sequencial_condicao_pagto_ot, id_especie_cobranca_ot, sequencial_categoria_pedido_ot, codigo_representante_ot)
SELECT m.base + n.k + 1, n.codigo_empresa, p.sequencial_tabela_preco_ot, p.sequencial_condicao_pagto_ot,
       p.id_especie_cobranca_ot, p.sequencial_categoria_pedido_ot, p.codigo_representante_ot
  FROM vol_novas n
 CROSS JOIN (SELECT max(id_parametro_transferencia) AS base FROM morva_pcp.parametros_transferencia) m
 CROSS JOIN LATERAL (SELECT * FROM morva_pcp.parametros_transferencia WHERE codigo_empresa = 1 LIMIT 1) p;
INSERT INTO morva_pcp.parametros_transf_destino (id_parametros_transferencia, codigo_empresa_destino, dias_transito, operacao)
SELECT p.id_parametro_transferencia, d.codigo_empresa, 2, 'N'
  FROM vol_novas n
  JOIN morva_pcp.parametros_transferencia p ON p.codigo_empresa = n.codigo_empresa
 CROSS JOIN generate_series(1, 2) passo
  JOIN vol_novas d ON d.k = (n.k + passo) % (SELECT count(*) FROM vol_novas)
 WHERE (SELECT count(*) FROM vol_novas) > 2;

-- More products when an order needs more distinct ones than there are.
INSERT INTO morva_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, tipo_unidade_expedicao,
       codigo_unidade_medida, codigo_unidade_peso, peso_liquido)
SELECT m.base + g, 'V' || lpad((m.base + g)::text, 6, '0'), 'Produto de volume ' || (m.base + g), NULL, 'U', 'CX', 'KG', 10
  FROM (SELECT coalesce(max(sequencial_produto), 0) AS base, count(*) AS n FROM morva_ven.produto) m,
       generate_series(1, :items - m.n) g;

CREATE TEMP TABLE vol_par ON COMMIT DROP AS
SELECT row_number() OVER (ORDER BY origem, destino) - 1 AS k, origem, destino, operacao, dias
  FROM (SELECT p.codigo_empresa AS origem, d.codigo_empresa_destino AS destino, d.operacao, d.dias_transito AS dias
          FROM morva_pcp.parametros_transferencia p
          JOIN morva_pcp.parametros_transf_destino d ON d.id_parametros_transferencia = p.id_parametro_transferencia
         WHERE nullif(:'company', '') IS NULL
           AND p.codigo_empresa >= :first AND d.codigo_empresa_destino >= :first
        UNION
        SELECT c.codigo_empresa, e.codigo_empresa, coalesce(d.operacao, 'N'), coalesce(d.dias_transito, 0)
          FROM morva_fis.empresa c
          JOIN morva_fis.empresa e ON e.codigo_empresa <> c.codigo_empresa
          LEFT JOIN morva_pcp.parametros_transferencia p ON p.codigo_empresa = c.codigo_empresa
          LEFT JOIN morva_pcp.parametros_transf_destino d
                 ON d.id_parametros_transferencia = p.id_parametro_transferencia
                AND d.codigo_empresa_destino = e.codigo_empresa
         WHERE c.codigo_empresa = nullif(:'company', '')::numeric) pares;

CREATE TEMP TABLE vol_prod ON COMMIT DROP AS
SELECT row_number() OVER (ORDER BY p.sequencial_produto) - 1 AS k, p.sequencial_produto, p.tipo_unidade_expedicao AS tipo,
       coalesce(nullif(p.peso_liquido, 0), 1) AS peso, coalesce(ip.preco, 10) AS preco
  FROM morva_ven.produto p
  LEFT JOIN morva_ven.item_preco ip ON ip.sequencial_produto = p.sequencial_produto AND ip.sequencial_tabela_preco = 2;

SELECT count(*) AS npar FROM vol_par \gset
SELECT count(*) AS nprod FROM vol_prod \gset
SELECT coalesce(max(id_ordem_transferencia), 0) AS base_ot FROM morva_pcp.ordem_transferencia \gset
SELECT coalesce(max(id_ordem_transferencia_item), 0) AS base_item FROM morva_pcp.ordem_transferencia_item \gset
SELECT greatest(coalesce(max(sequencial_pedido), 0), (SELECT last_value FROM morva_ven.sq_pedido)) AS base_pedido
  FROM morva_ven.pedido \gset
SELECT coalesce(max(sequencial_nota_saida), 0) AS base_ns, coalesce(max(nota_saida), 0) AS base_numero
  FROM morva_mat.nota_saida \gset

CREATE TEMP TABLE vol_ot ON COMMIT DROP AS
SELECT g AS n, :base_ot + g AS id, par.origem, par.destino, par.operacao,
       :'from'::date + ((g - 1) % (:'to'::date - :'from'::date + 1))::integer AS embarque, par.dias,
       (ARRAY['P', 'L', 'E', 'T', 'F', 'R', 'R', 'R', 'F', 'C'])[g % 10 + 1] AS situacao
  FROM generate_series(1, :orders) g
  JOIN vol_par par ON par.k = g % :npar;

INSERT INTO morva_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, data_pedido, data_entrega, situacao,
       id_ordem_transferencia, usuario)
SELECT :base_pedido + o.n, o.origem,
       coalesce(c.codigo_cliente, (SELECT min(codigo_cliente) FROM morva_fin.cliente)),
       o.embarque - 1, o.embarque, 'A', o.id, 'volume'
  FROM vol_ot o
  JOIN morva_fis.empresa e ON e.codigo_empresa = o.destino
  LEFT JOIN LATERAL (SELECT min(codigo_cliente) AS codigo_cliente FROM morva_fin.cliente WHERE cgc = e.cgc) c ON true
 WHERE o.situacao IN ('L', 'E', 'T', 'F', 'R');

INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, codigo_empresa_destino, data_embarque,
       previsao_chegada, data_abate, situacao, operacao, transf_numero_nota_saida, transf_data_emissao_ns,
       transf_sequencial_pedido, data_liberacao_expedicao, usuario_liberacao_expedicao, data_cancelamento,
       motivo_cancelamento, usuario_cancelamento, sequencial_nota_entrada, data_entrada_nota, situacao_nota_entrada,
       id_recepcao_produto, data_recepcao_produto, situacao_recepcao)
SELECT o.id, o.origem, o.destino, o.embarque, o.embarque + o.dias::integer,
       CASE WHEN o.operacao = 'A' THEN o.embarque - 1 END, o.situacao, o.operacao,
       CASE WHEN o.situacao IN ('E', 'T', 'F', 'R') THEN :base_numero + o.n END,
       CASE WHEN o.situacao IN ('E', 'T', 'F', 'R') THEN o.embarque END,
       CASE WHEN o.situacao IN ('L', 'E', 'T', 'F', 'R') THEN :base_pedido + o.n END,
       CASE WHEN o.situacao IN ('L', 'E', 'T', 'F', 'R') THEN o.embarque - 1 END,
       CASE WHEN o.situacao IN ('L', 'E', 'T', 'F', 'R') THEN 'volume' END,
       CASE WHEN o.situacao = 'C' THEN o.embarque END,
       CASE WHEN o.situacao = 'C' THEN 'Cancelada na geração de volume' END,
       CASE WHEN o.situacao = 'C' THEN 'volume' END,
       CASE WHEN o.situacao IN ('F', 'R') THEN o.n END,
       CASE WHEN o.situacao IN ('F', 'R') THEN o.embarque + o.dias::integer END,
       CASE WHEN o.situacao IN ('F', 'R') THEN 'F' END,
       CASE WHEN o.situacao = 'R' THEN o.n END,
       CASE WHEN o.situacao = 'R' THEN o.embarque + o.dias::integer END,
       CASE WHEN o.situacao = 'R' THEN 'E' END
  FROM vol_ot o;

INSERT INTO morva_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa, sequencial_pedido, data_emissao)
SELECT :base_ns + o.n, :base_numero + o.n, o.origem, :base_pedido + o.n, o.embarque
  FROM vol_ot o
 WHERE o.situacao IN ('E', 'T', 'F', 'R');

-- Item j of order n is product (n + j) mod the product count: distinct within an order.
INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, id_ordem_transferencia, sequencial_produto,
       tipo_unidade, quantidade, valor_unitario, permite_carregar_producao_dia, quantidade_expedido, peso_expedido,
       quantidade_recebida, peso_recebido)
SELECT :base_item + (o.n - 1) * :items + j + 1, o.id, p.sequencial_produto, p.tipo, q.quantidade, p.preco, 0,
       CASE WHEN o.situacao IN ('E', 'T', 'F', 'R') THEN q.caixas END,
       CASE WHEN o.situacao IN ('E', 'T', 'F', 'R') THEN q.peso END,
       CASE WHEN o.situacao = 'R' THEN q.caixas END,
       CASE WHEN o.situacao = 'R' THEN q.peso END
  FROM vol_ot o
 CROSS JOIN generate_series(0, :items - 1) j
  JOIN vol_prod p ON p.k = (o.n + j) % :nprod
 CROSS JOIN LATERAL (SELECT ((o.n * 7 + j * 13) % 500 + 1)::numeric AS base) b
 CROSS JOIN LATERAL (SELECT CASE WHEN p.tipo = 'P' THEN b.base * 10 ELSE b.base END AS quantidade,
                            CASE WHEN p.tipo = 'P' THEN ceil(b.base * 10 / p.peso) ELSE b.base END AS caixas,
                            CASE WHEN p.tipo = 'P' THEN b.base * 10 ELSE b.base * p.peso END AS peso) q;

-- The totals the database keeps per order, which its skipped triggers would have written.
SELECT pkg_ordem_transferencia.grava_totais(ARRAY(SELECT id FROM vol_ot ORDER BY id));

SELECT setval('morva_pcp.sq_ordem_transferencia', greatest(1, (SELECT max(id_ordem_transferencia) FROM morva_pcp.ordem_transferencia))::bigint);
SELECT setval('morva_pcp.sq_ordem_transferencia_item',
              greatest(1, (SELECT max(id_ordem_transferencia_item) FROM morva_pcp.ordem_transferencia_item))::bigint);
SELECT setval('morva_ven.sq_pedido', greatest(1, (SELECT max(sequencial_pedido) FROM morva_ven.pedido))::bigint);
COMMIT;
VACUUM (ANALYZE) morva_pcp.ordem_transferencia, morva_pcp.ordem_transferencia_total, morva_pcp.ordem_transferencia_item,
        morva_ven.pedido, morva_mat.nota_saida, morva_ven.produto;
SQL
echo "volume: $orders orders of $items items, $from to $to${company:+, company $company}" >&2
