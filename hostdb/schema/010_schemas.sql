-- The host's owners and server packages, one schema each. Nothing is created by PUBLIC; the
-- module reaches them through morva_user.
CREATE SCHEMA morva;
CREATE SCHEMA morva_fis;
CREATE SCHEMA morva_fin;
CREATE SCHEMA morva_ven;
CREATE SCHEMA morva_mat;
CREATE SCHEMA morva_pcp;
CREATE SCHEMA pkg_morva;
CREATE SCHEMA pkg_erro;
CREATE SCHEMA pkg_inconsistencia_contabil;
CREATE SCHEMA pkg_tabela_preco;
CREATE SCHEMA pkg_ordem_transferencia;

REVOKE CREATE ON SCHEMA public FROM PUBLIC;

GRANT USAGE ON SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp, pkg_morva, pkg_erro,
  pkg_inconsistencia_contabil, pkg_tabela_preco, pkg_ordem_transferencia TO morva_user;
GRANT USAGE ON SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp, pkg_erro, pkg_ordem_transferencia
  TO morva_expedicao;
