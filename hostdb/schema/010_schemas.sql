-- The host's owners, one schema each. Nothing is created by PUBLIC. The module's server packages
-- and the rights of its roles on these schemas come with its installer.
CREATE SCHEMA morva;
CREATE SCHEMA morva_fis;
CREATE SCHEMA morva_fin;
CREATE SCHEMA morva_ven;
CREATE SCHEMA morva_mat;
CREATE SCHEMA morva_pcp;

REVOKE CREATE ON SCHEMA public FROM PUBLIC;
