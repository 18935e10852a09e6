-- What morva_user may do: read the host's tables, write what the module writes (transfer orders
-- and items, the session's hand-over rows and inconsistencies), draw the two order sequences.
-- Sales orders are written only by the release routines, never directly.
GRANT SELECT ON ALL TABLES IN SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp TO morva_user;
GRANT INSERT, UPDATE, DELETE ON morva_pcp.ordem_transferencia, morva_pcp.ordem_transferencia_item TO morva_user;
GRANT INSERT, UPDATE, DELETE ON morva.morva_session TO morva_user;
GRANT INSERT, DELETE ON morva_fis.inconsistencia_contabilizacao, morva_fis.inconsistencia_sessao TO morva_user;
GRANT USAGE, SELECT ON SEQUENCE morva_pcp.sq_ordem_transferencia, morva_pcp.sq_ordem_transferencia_item TO morva_user;
