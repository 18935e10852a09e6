-- Kept totals of each transfer order: its boxes, net weight and value as the order list shows them,
-- so that listing a window of orders reads one row per order instead of every item and product.
-- Triggers keep them: an order's row when the order is created or moves to other companies, its
-- sums when items are written or a product's net weight changes. A login reads the totals of the
-- orders it sees and writes none. The rows of existing orders are filled here.

CREATE TABLE morva_pcp.ordem_transferencia_total (
  id_ordem_transferencia  numeric(10) PRIMARY KEY
    REFERENCES morva_pcp.ordem_transferencia ON DELETE CASCADE ON UPDATE CASCADE,
  -- The order's companies, copied so that the order's own policy applies without reading it.
  codigo_empresa          numeric(4) NOT NULL,
  codigo_empresa_destino  numeric(4),
  -- Empty while the order has no items.
  qtde_caixas             numeric,
  peso                    numeric,
  valor_total             numeric NOT NULL DEFAULT 0
-- Room on each page for the new versions of its rows: a list reads a window of orders from pages
-- kept in their order, not scattered by every item saved.
) WITH (fillfactor = 80);

-- Writes the totals of the orders given from their items. A row is locked before the items are
-- read (each statement of a routine reads with a snapshot of its own), so it is summed with the
-- items of every transaction that held it before: two clerks adding items to one order at once
-- leave the sum of both. An order whose row is held longer than the lock timeout is reported busy.
-- Per item, NL is the product's net weight, a missing or zero one counting as 1, and the shipped
-- figures take the place of the ordered ones once shipping recorded them.
CREATE FUNCTION pkg_ordem_transferencia.grava_totais(p_ordens numeric[]) RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  SET lock_timeout = '3s'
  AS $$
BEGIN
  BEGIN
    PERFORM 1 FROM morva_pcp.ordem_transferencia_total t WHERE t.id_ordem_transferencia = ANY (p_ordens)
      ORDER BY t.id_ordem_transferencia FOR NO KEY UPDATE;
  EXCEPTION WHEN lock_not_available OR deadlock_detected THEN
    PERFORM pkg_ordem_transferencia.ordem_ocupada((SELECT min(o) FROM unnest(p_ordens) o));
  END;
  INSERT INTO morva_pcp.ordem_transferencia_total AS t
         (id_ordem_transferencia, codigo_empresa, codigo_empresa_destino, qtde_caixas, peso, valor_total)
  SELECT o.id_ordem_transferencia, o.codigo_empresa, o.codigo_empresa_destino,
         sum(CASE WHEN coalesce(i.quantidade_expedido, 0) = 0
               THEN CASE i.tipo_unidade WHEN 'U' THEN i.quantidade
                      WHEN 'P' THEN trunc(round(i.quantidade / p.nl, 1)) END
               ELSE i.quantidade_expedido END),
         sum(CASE WHEN coalesce(i.peso_expedido, 0) = 0
               THEN CASE i.tipo_unidade WHEN 'U' THEN round(i.quantidade * p.nl, 3)
                      WHEN 'P' THEN round(i.quantidade, 3) END
               ELSE i.peso_expedido END),
         coalesce(sum(CASE WHEN coalesce(i.quantidade_expedido, 0) = 0
                        THEN CASE i.tipo_unidade WHEN 'U' THEN i.quantidade
                               WHEN 'P' THEN round(i.quantidade, 3) END
                        ELSE CASE i.tipo_unidade WHEN 'U' THEN i.quantidade_expedido
                               WHEN 'P' THEN round(i.peso_expedido, 3) END
                      END * i.valor_unitario), 0)
    FROM morva_pcp.ordem_transferencia o
    LEFT JOIN morva_pcp.ordem_transferencia_item i ON i.id_ordem_transferencia = o.id_ordem_transferencia
    LEFT JOIN (SELECT sequencial_produto, coalesce(nullif(peso_liquido, 0), 1) AS nl
                 FROM morva_ven.produto) p ON p.sequencial_produto = i.sequencial_produto
   WHERE o.id_ordem_transferencia = ANY (p_ordens)
   GROUP BY o.id_ordem_transferencia
   ORDER BY o.id_ordem_transferencia
  ON CONFLICT (id_ordem_transferencia) DO UPDATE
     SET codigo_empresa = excluded.codigo_empresa, codigo_empresa_destino = excluded.codigo_empresa_destino,
         qtde_caixas = excluded.qtde_caixas, peso = excluded.peso, valor_total = excluded.valor_total
   WHERE (t.codigo_empresa, t.codigo_empresa_destino, t.qtde_caixas, t.peso, t.valor_total)
         IS DISTINCT FROM (excluded.codigo_empresa, excluded.codigo_empresa_destino, excluded.qtde_caixas,
                           excluded.peso, excluded.valor_total);
END
$$;

-- A new order gets its row; an order moved to other companies carries them into it.
CREATE FUNCTION pkg_ordem_transferencia.totaliza_ordem() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  PERFORM pkg_ordem_transferencia.grava_totais(ARRAY[NEW.id_ordem_transferencia]);
  RETURN NULL;
END
$$;

-- The orders whose items a statement wrote in a way that changes their sums. The products of the
-- items written are share-locked first: a change of their net weight that has not committed yet
-- is waited for, and then read.
CREATE FUNCTION pkg_ordem_transferencia.totaliza_itens() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  v_ordens numeric[];
  v_produtos numeric[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    SELECT array_agg(DISTINCT n.id_ordem_transferencia), array_agg(DISTINCT n.sequencial_produto)
      INTO v_ordens, v_produtos FROM itens_novos n;
  ELSIF TG_OP = 'DELETE' THEN
    SELECT array_agg(DISTINCT a.id_ordem_transferencia) INTO v_ordens FROM itens_antigos a;
  ELSE
    WITH antes AS (
      SELECT id_ordem_transferencia_item, id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade,
             valor_unitario, quantidade_expedido, peso_expedido FROM itens_antigos
    ), depois AS (
      SELECT id_ordem_transferencia_item, id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade,
             valor_unitario, quantidade_expedido, peso_expedido FROM itens_novos
    ), mudados AS (
      (SELECT * FROM antes EXCEPT ALL SELECT * FROM depois)
      UNION ALL
      (SELECT * FROM depois EXCEPT ALL SELECT * FROM antes)
    )
    SELECT array_agg(DISTINCT m.id_ordem_transferencia), array_agg(DISTINCT m.sequencial_produto)
      INTO v_ordens, v_produtos FROM mudados m;
  END IF;
  IF v_ordens IS NULL THEN
    RETURN NULL;
  END IF;
  PERFORM 1 FROM morva_ven.produto p WHERE p.sequencial_produto = ANY (v_produtos)
    ORDER BY p.sequencial_produto FOR SHARE;
  PERFORM pkg_ordem_transferencia.grava_totais(v_ordens);
  RETURN NULL;
END
$$;

-- A new net weight changes the boxes and weights of the items still counted from their ordered
-- quantity.
CREATE FUNCTION pkg_ordem_transferencia.totaliza_produto() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  PERFORM pkg_ordem_transferencia.grava_totais(ARRAY(
    SELECT DISTINCT i.id_ordem_transferencia FROM morva_pcp.ordem_transferencia_item i
     WHERE i.sequencial_produto = NEW.sequencial_produto
       AND ((i.tipo_unidade = 'P' AND coalesce(i.quantidade_expedido, 0) = 0)
            OR (i.tipo_unidade = 'U' AND coalesce(i.peso_expedido, 0) = 0))));
  RETURN NULL;
END
$$;

CREATE TRIGGER totaliza_ordem_inclusao AFTER INSERT ON morva_pcp.ordem_transferencia
  FOR EACH ROW EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_ordem();
CREATE TRIGGER totaliza_ordem_empresas AFTER UPDATE OF codigo_empresa, codigo_empresa_destino
  ON morva_pcp.ordem_transferencia FOR EACH ROW
  WHEN (OLD.codigo_empresa IS DISTINCT FROM NEW.codigo_empresa
        OR OLD.codigo_empresa_destino IS DISTINCT FROM NEW.codigo_empresa_destino)
  EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_ordem();
CREATE TRIGGER totaliza_itens_inclusao AFTER INSERT ON morva_pcp.ordem_transferencia_item
  REFERENCING NEW TABLE AS itens_novos
  FOR EACH STATEMENT EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_itens();
CREATE TRIGGER totaliza_itens_alteracao AFTER UPDATE ON morva_pcp.ordem_transferencia_item
  REFERENCING OLD TABLE AS itens_antigos NEW TABLE AS itens_novos
  FOR EACH STATEMENT EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_itens();
CREATE TRIGGER totaliza_itens_exclusao AFTER DELETE ON morva_pcp.ordem_transferencia_item
  REFERENCING OLD TABLE AS itens_antigos
  FOR EACH STATEMENT EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_itens();
CREATE TRIGGER totaliza_produto AFTER UPDATE OF peso_liquido ON morva_ven.produto
  FOR EACH ROW WHEN (OLD.peso_liquido IS DISTINCT FROM NEW.peso_liquido)
  EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_produto();

REVOKE ALL ON FUNCTION pkg_ordem_transferencia.grava_totais(numeric[]), pkg_ordem_transferencia.totaliza_ordem(),
  pkg_ordem_transferencia.totaliza_itens(), pkg_ordem_transferencia.totaliza_produto() FROM PUBLIC;

-- The same orders as the order's own policy shows a login.
CREATE POLICY empresa_permitida ON morva_pcp.ordem_transferencia_total FOR SELECT
  USING (codigo_empresa = ANY ((SELECT morva.empresas_permitidas())::numeric[])
         OR codigo_empresa_destino = ANY ((SELECT morva.empresas_permitidas())::numeric[]));
ALTER TABLE morva_pcp.ordem_transferencia_total ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON morva_pcp.ordem_transferencia_total TO morva_user;

SELECT pkg_ordem_transferencia.grava_totais(ARRAY(SELECT id_ordem_transferencia FROM morva_pcp.ordem_transferencia));
ANALYZE morva_pcp.ordem_transferencia_total;
