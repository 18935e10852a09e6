-- Roles of the host database: morva_user carries the module's table rights; morva_app is the
-- application's login, a member of morva_user; morva_expedicao carries the rights of the host's
-- shipping side, which records shipping, invoices and reception on the transfer orders (roles are
-- cluster-wide, so create them once).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'morva_user') THEN
    CREATE ROLE morva_user NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'morva_app') THEN
    CREATE ROLE morva_app LOGIN IN ROLE morva_user;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'morva_expedicao') THEN
    CREATE ROLE morva_expedicao NOLOGIN;
  END IF;
END $$;
