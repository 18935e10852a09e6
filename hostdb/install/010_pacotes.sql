-- The module's server packages, one schema each, and what its roles may reach: the host's owners
-- and the packages for morva_user, the order side of them for the shipping role.
CREATE SCHEMA pkg_morva;
CREATE SCHEMA pkg_erro;
CREATE SCHEMA pkg_inconsistencia_contabil;
CREATE SCHEMA pkg_tabela_preco;
CREATE SCHEMA pkg_ordem_transferencia;

GRANT USAGE ON SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp, pkg_morva, pkg_erro,
  pkg_inconsistencia_contabil, pkg_tabela_preco, pkg_ordem_transferencia TO morva_user;
GRANT USAGE ON SCHEMA morva, morva_fis, morva_fin, morva_ven, morva_mat, morva_pcp, pkg_erro, pkg_ordem_transferencia
  TO morva_expedicao;
