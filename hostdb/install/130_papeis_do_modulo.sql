-- The module's guards of the transfer orders apply to the module's logins only: the members of
-- morva_user and morva_expedicao. Every other login of the host (a reporting login that reads the
-- orders, the host's own shipping program that writes them with grants of its own) reads and
-- writes exactly the rows it did before the module was installed, and needs no right on the
-- module's schemas or routines. Membership is tested with the catalogue's own functions, which
-- every login may call.

-- The company policies bind the module's roles alone.
ALTER POLICY empresa_permitida ON morva_pcp.ordem_transferencia TO morva_user, morva_expedicao;
ALTER POLICY origem_permitida_inclusao ON morva_pcp.ordem_transferencia TO morva_user, morva_expedicao;
ALTER POLICY origem_permitida_alteracao ON morva_pcp.ordem_transferencia TO morva_user, morva_expedicao;
ALTER POLICY origem_permitida_exclusao ON morva_pcp.ordem_transferencia TO morva_user, morva_expedicao;
ALTER POLICY ordem_permitida ON morva_pcp.ordem_transferencia_item TO morva_user, morva_expedicao;
ALTER POLICY origem_permitida_item ON morva_pcp.ordem_transferencia_item TO morva_user, morva_expedicao;
ALTER POLICY empresa_permitida ON morva_pcp.ordem_transferencia_total TO morva_user, morva_expedicao;

-- A login that is not the module's sees and writes every row its grants allow, as it did before
-- row-level security was switched on. The membership is read once per statement.
CREATE POLICY fora_do_modulo ON morva_pcp.ordem_transferencia FOR ALL
  USING ((SELECT NOT (pg_has_role('morva_user', 'MEMBER') OR pg_has_role('morva_expedicao', 'MEMBER'))))
  WITH CHECK ((SELECT NOT (pg_has_role('morva_user', 'MEMBER') OR pg_has_role('morva_expedicao', 'MEMBER'))));
CREATE POLICY fora_do_modulo ON morva_pcp.ordem_transferencia_item FOR ALL
  USING ((SELECT NOT (pg_has_role('morva_user', 'MEMBER') OR pg_has_role('morva_expedicao', 'MEMBER'))))
  WITH CHECK ((SELECT NOT (pg_has_role('morva_user', 'MEMBER') OR pg_has_role('morva_expedicao', 'MEMBER'))));

-- The guard triggers fire for the module's logins only; the owner's writes (the routines, the
-- superuser) pass through them as before. The totals triggers keep firing for every write, so the
-- kept totals follow whatever the host's programs change.
CREATE OR REPLACE TRIGGER guarda_ordem BEFORE INSERT OR UPDATE OR DELETE ON morva_pcp.ordem_transferencia
  FOR EACH ROW WHEN (pg_has_role('morva_user', 'MEMBER') OR pg_has_role('morva_expedicao', 'MEMBER'))
  EXECUTE FUNCTION pkg_ordem_transferencia.guarda_ordem();
CREATE OR REPLACE TRIGGER guarda_item BEFORE INSERT OR UPDATE OR DELETE ON morva_pcp.ordem_transferencia_item
  FOR EACH ROW WHEN (pg_has_role('morva_user', 'MEMBER') OR pg_has_role('morva_expedicao', 'MEMBER'))
  EXECUTE FUNCTION pkg_ordem_transferencia.guarda_item();
