-- Plants on a PostgreSQL server: the triggers of the production entries (same behaviour as in a
-- plant file). Package variables of the calling session are read with plantdb.package_variable.
-- Run again by plantdb upgrade: every statement replaces its object in place.

-- Moment of issue and creating user of a new box.
CREATE OR REPLACE FUNCTION zenta_pcp.trg_lote_entrada_bi() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.data_etiqueta := COALESCE(NEW.data_etiqueta, plantdb.sysdate());
  NEW.usuario_criacao := COALESCE(NEW.usuario_criacao, plantdb.ora_user());
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER trg_lote_entrada_bi BEFORE INSERT ON zenta_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION zenta_pcp.trg_lote_entrada_bi();

-- Deleting a box. A shipped box is never deleted. When the label job is cancelling the print
-- (PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO = 1) the box and the reason are kept in
-- LOTE_ENTRADA_NAO_IMPRESSA. What hangs on the box is released in every case.
CREATE OR REPLACE FUNCTION zenta_pcp.trg_lote_entrada_bd() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  cancelando BOOLEAN := plantdb.package_variable('ZENTA_PCP.PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO') = '1';
  motivo TEXT := plantdb.package_variable('ZENTA_PCP.PKG_LOTE_ENTRADA.V_MOTIVO_NAO_IMPRESSAO');
BEGIN
  IF OLD.expedido = 1 THEN
    RAISE EXCEPTION 'ORA-20010: A etiqueta já foi expedida e não pode ser excluída!';
  END IF;
  IF cancelando THEN
    INSERT INTO zenta_pcp.lote_entrada_nao_impressa
      (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_tabela_pcp,
       id_item_tabela_pcp, id_linha_producao, nome_terminal, data_producao, data_etiqueta, motivo,
       data_cancelamento, usuario_cancelamento)
    VALUES (OLD.id_lote_entrada, OLD.numero_caixa, OLD.sequencial_produto, OLD.peso, OLD.quantidade,
            OLD.id_tabela_pcp, OLD.id_item_tabela_pcp, OLD.id_linha_producao, OLD.nome_terminal,
            OLD.data_producao, OLD.data_etiqueta, motivo, plantdb.sysdate(), plantdb.ora_user());
  END IF;
  UPDATE zenta_pcp.producao_automatica
     SET id_lote_entrada = NULL,
         mensagem_erro = CASE WHEN cancelando
                              THEN pg_catalog.substr('IMPRESSÃO CANCELADA - < ' || COALESCE(motivo, '') || ' >', 1, 4000)
                              ELSE 'REGISTRO EXCLUÍDO' END
   WHERE id_lote_entrada = OLD.id_lote_entrada;
  DELETE FROM zenta_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = OLD.id_lote_entrada;
  DELETE FROM zenta_pcp.saida_producao_processos WHERE id_lote_entrada = OLD.id_lote_entrada;
  DELETE FROM zenta_pcp.segunda_via WHERE id_lote_entrada = OLD.id_lote_entrada;
  UPDATE zenta_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
  UPDATE zenta_pcp.etiqueta_interna SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
  RETURN OLD;
END $$;
CREATE OR REPLACE TRIGGER trg_lote_entrada_bd BEFORE DELETE ON zenta_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION zenta_pcp.trg_lote_entrada_bd();

-- Moment and user of a second copy.
CREATE OR REPLACE FUNCTION zenta_pcp.trg_segunda_via_bi() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.data_segunda_via := COALESCE(NEW.data_segunda_via, plantdb.sysdate());
  NEW.usuario := COALESCE(NEW.usuario, plantdb.ora_user());
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER trg_segunda_via_bi BEFORE INSERT ON zenta_pcp.segunda_via
  FOR EACH ROW EXECUTE FUNCTION zenta_pcp.trg_segunda_via_bi();

-- Stations on many machines: a shelf slot or an internal label that belongs to a box is never
-- given to another box. The row lock of the first station's update makes the second wait; when
-- the first commits, the second finds the slot or label taken and fails instead of overwriting.
CREATE OR REPLACE FUNCTION zenta_pcp.trg_ocupado_por_outra_caixa() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF OLD.id_lote_entrada IS NOT NULL AND NEW.id_lote_entrada IS NOT NULL
     AND NEW.id_lote_entrada <> OLD.id_lote_entrada THEN
    RAISE EXCEPTION 'ORA-20011: % já pertence a outra caixa!', TG_ARGV[0];
  END IF;
  RETURN NEW;
END $$;
CREATE OR REPLACE TRIGGER trg_item_prateleira_bu BEFORE UPDATE OF id_lote_entrada ON zenta_pcp.item_prateleira
  FOR EACH ROW EXECUTE FUNCTION zenta_pcp.trg_ocupado_por_outra_caixa('A posição da prateleira');
CREATE OR REPLACE TRIGGER trg_etiqueta_interna_bu BEFORE UPDATE OF id_lote_entrada ON zenta_pcp.etiqueta_interna
  FOR EACH ROW EXECUTE FUNCTION zenta_pcp.trg_ocupado_por_outra_caixa('A etiqueta interna');
