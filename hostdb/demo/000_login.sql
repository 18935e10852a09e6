-- The demo host's login, a member of the module's role, as a group's IT makes each clerk's login
-- (cluster-wide, so created once).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'morva_app') THEN
    CREATE ROLE morva_app LOGIN;
  END IF;
END $$;
GRANT morva_user TO morva_app;
