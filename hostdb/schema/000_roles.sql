-- The module's roles: morva_user carries the module's table rights (the host's logins that use the
-- module are made its members); morva_expedicao carries the rights of the host's shipping side,
-- which records shipping, invoices and reception on the transfer orders (roles are cluster-wide,
-- so create them once).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'morva_user') THEN
    CREATE ROLE morva_user NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'morva_expedicao') THEN
    CREATE ROLE morva_expedicao NOLOGIN;
  END IF;
END $$;
