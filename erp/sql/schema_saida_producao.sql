-- Schema SAIDA_PRODUCAO: tables owned by the production-output station itself, not by the ERP.
-- plantdb create runs this script with the ERP's; on an existing plant it is installed with
-- `plantdb install-station-tables PATH` (on an Oracle plant: run it as the owner of the schema
-- SAIDA_PRODUCAO and grant SELECT, INSERT, UPDATE, DELETE on the table to the station's role).

-- Boxes whose label is not known to be on the box. A row is written in the same transaction as
-- the production entry and deleted once the label reached the printer; it stays (and the station
-- lists it to the operator of the workstation) when the station stopped before sending, when the
-- printer could not confirm the label or reported a fault. SITUACAO:
--   'PENDENTE'    recorded, the label was not (yet) confirmed sent
--   'INCERTA'     the label was sent but the printer did not confirm it (connection failed when
--                 closing, no status answer): it may or may not be on the box
--   'IMPRESSORA'  the printer reported a fault (paper out, head open, paused) after the label
--   'DESFEITA'    the label was undone (entry deleted); MOTIVO holds the undo reason
--   'ESTORNADA'   the operator reversed the box from the list
--   'CONFERIDA'   the operator checked the box and saw its label (USUARIO/DATA_CONFERENCIA)
-- Only PENDENTE, INCERTA and IMPRESSORA are listed.
CREATE TABLE SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (
  ID_LOTE_ENTRADA NUMBER(15) NOT NULL,         -- the production entry (ZENTA_PCP.LOTE_ENTRADA)
  NOME_TERMINAL VARCHAR2(60) NOT NULL,         -- workstation that recorded the box
  NUMERO_CAIXA VARCHAR2(40),
  DATA_REGISTRO DATE NOT NULL,                 -- when the entry was recorded
  SITUACAO VARCHAR2(12) NOT NULL,
  DATA_SITUACAO DATE,                          -- when SITUACAO last changed
  MOTIVO VARCHAR2(4000),                       -- undo reason, printer fault or failure text
  PROCESSO_ESTACAO VARCHAR2(120),              -- station process that recorded it (host/pid/start)
  USUARIO_CONFERENCIA VARCHAR2(30),
  DATA_CONFERENCIA DATE,
  PRIMARY KEY (ID_LOTE_ENTRADA)
);
CREATE INDEX IX_IMPRESSAO_PENDENTE_TERM ON SAIDA_PRODUCAO.IMPRESSAO_PENDENTE (NOME_TERMINAL, SITUACAO);
