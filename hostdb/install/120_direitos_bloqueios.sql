-- Release, undo and cancel need the login's change right, as the windows do. The order's lock
-- takes its kept totals too: every statement that writes an order's items in a way the release
-- copies writes a new version of that row, so a session whose snapshot is older than such a write
-- (a host session at repeatable read or serializable) is refused instead of releasing without it.

-- Refuses a login without the change right.
CREATE OR REPLACE FUNCTION pkg_ordem_transferencia.confere_alteracao(p_id numeric) RETURNS void
  LANGUAGE plpgsql STABLE
  SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF pkg_morva.get_no_update() = 1 THEN
    RAISE EXCEPTION 'ATENÇÃO! O usuário % não tem permissão para alterar a Ordem de Transferência %.',
      session_user, coalesce(p_id::text, '(vazia)');
  END IF;
END
$$;
REVOKE ALL ON FUNCTION pkg_ordem_transferencia.confere_alteracao(numeric) FROM PUBLIC;

-- The order, locked, after checking that the login may change orders and may work with its
-- origin or destination. Its items are locked before it, in the order every writer of an item
-- takes them (the item's row, then the order, then the order's totals), and the totals last: a
-- transaction that wrote items after this session's snapshot was taken has written the totals
-- too, and locking them refuses the routine rather than let it miss those items. The calling
-- routine bounds the wait (lock_timeout): a session holding the order or one of its items longer
-- makes the routine give up with a message, having written nothing.
CREATE OR REPLACE FUNCTION pkg_ordem_transferencia.bloqueia_ordem(p_id numeric) RETURNS morva_pcp.ordem_transferencia
  LANGUAGE plpgsql
  SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  ot morva_pcp.ordem_transferencia;
BEGIN
  PERFORM pkg_ordem_transferencia.confere_alteracao(p_id);
  BEGIN
    PERFORM 1 FROM morva_pcp.ordem_transferencia_item i WHERE i.id_ordem_transferencia = p_id
      ORDER BY i.id_ordem_transferencia_item FOR NO KEY UPDATE;
    SELECT * INTO ot FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = p_id FOR UPDATE;
    IF FOUND THEN
      PERFORM 1 FROM morva_pcp.ordem_transferencia_total t WHERE t.id_ordem_transferencia = p_id
        FOR NO KEY UPDATE;
    END IF;
  EXCEPTION WHEN lock_not_available OR deadlock_detected OR serialization_failure THEN
    PERFORM pkg_ordem_transferencia.ordem_ocupada(p_id);
  END;
  IF ot.id_ordem_transferencia IS NULL THEN
    RAISE EXCEPTION 'ATENÇÃO! Ordem de Transferência % não encontrada.', coalesce(p_id::text, '(vazia)');
  END IF;
  IF morva.permissao_empresa(ot.codigo_empresa) <> 1
     AND coalesce(morva.permissao_empresa(ot.codigo_empresa_destino), 0) <> 1 THEN
    RAISE EXCEPTION 'ATENÇÃO! O usuário % não tem permissão para as empresas da Ordem de Transferência %.',
      session_user, ot.id_ordem_transferencia;
  END IF;
  RETURN ot;
END
$$;

-- Writes the totals of the orders given from their items. A row is locked before the items are
-- read (each statement of a routine reads with a snapshot of its own), so it is summed with the
-- items of every transaction that held it before: two clerks adding items to one order at once
-- leave the sum of both. Each call writes the row of every order given, even when its sums stay
-- the same: the new version is what tells a release working from an older snapshot that items
-- changed. An order whose row is held longer than the lock timeout is reported busy. Per item,
-- NL is the product's net weight, a missing or zero one counting as 1, and the shipped figures
-- take the place of the ordered ones once shipping recorded them.
CREATE OR REPLACE FUNCTION pkg_ordem_transferencia.grava_totais(p_ordens numeric[]) RETURNS void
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
         -- The value of each item as the order's detail and the sales order of its release value
         -- it, to cents: a unit of a product sold by the kilogram is valued by its net weight.
         coalesce(sum(round(CASE WHEN i.quantidade_expedido > 0 THEN
                CASE WHEN i.tipo_unidade = 'U' AND p.unidade = 'KG'
                       THEN coalesce(nullif(i.peso_expedido, 0), i.quantidade * p.peso_liquido)
                     WHEN i.tipo_unidade = 'U' THEN i.quantidade_expedido
                     ELSE coalesce(nullif(i.peso_expedido, 0), i.quantidade) END
              ELSE
                CASE WHEN i.tipo_unidade = 'U' AND p.unidade = 'KG' THEN i.quantidade * p.peso_liquido
                     ELSE i.quantidade END
              END * i.valor_unitario, 2)), 0)
    FROM morva_pcp.ordem_transferencia o
    LEFT JOIN morva_pcp.ordem_transferencia_item i ON i.id_ordem_transferencia = o.id_ordem_transferencia
    LEFT JOIN (SELECT sequencial_produto, coalesce(nullif(peso_liquido, 0), 1) AS nl, peso_liquido,
                      coalesce(codigo_unidade_peso, codigo_unidade_medida) AS unidade
                 FROM morva_ven.produto) p ON p.sequencial_produto = i.sequencial_produto
   WHERE o.id_ordem_transferencia = ANY (p_ordens)
   GROUP BY o.id_ordem_transferencia
   ORDER BY o.id_ordem_transferencia
  ON CONFLICT (id_ordem_transferencia) DO UPDATE
     SET codigo_empresa = excluded.codigo_empresa, codigo_empresa_destino = excluded.codigo_empresa_destino,
         qtde_caixas = excluded.qtde_caixas, peso = excluded.peso, valor_total = excluded.valor_total;
END
$$;

-- A product's net weight or unit changes the boxes, weights and values of its items.
CREATE OR REPLACE FUNCTION pkg_ordem_transferencia.totaliza_produto() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  PERFORM pkg_ordem_transferencia.grava_totais(ARRAY(
    SELECT DISTINCT i.id_ordem_transferencia FROM morva_pcp.ordem_transferencia_item i
     WHERE i.sequencial_produto = NEW.sequencial_produto));
  RETURN NULL;
END
$$;

DROP TRIGGER totaliza_produto ON morva_ven.produto;
CREATE TRIGGER totaliza_produto AFTER UPDATE OF peso_liquido, codigo_unidade_peso, codigo_unidade_medida
  ON morva_ven.produto FOR EACH ROW
  WHEN (OLD.peso_liquido IS DISTINCT FROM NEW.peso_liquido
        OR OLD.codigo_unidade_peso IS DISTINCT FROM NEW.codigo_unidade_peso
        OR OLD.codigo_unidade_medida IS DISTINCT FROM NEW.codigo_unidade_medida)
  EXECUTE FUNCTION pkg_ordem_transferencia.totaliza_produto();

-- The totals of existing orders, valued as above.
SELECT pkg_ordem_transferencia.grava_totais(ARRAY(SELECT id_ordem_transferencia FROM morva_pcp.ordem_transferencia));
