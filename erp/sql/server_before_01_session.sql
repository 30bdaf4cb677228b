-- Plants on a PostgreSQL server: the session-private tables are temporary tables that every
-- connection makes for itself when it opens (the layer reads this list). Each session sees only
-- its own rows, as with the ERP's global temporary tables. A date sent as text is read day
-- first (DD/MM/YYYY), the session date format.
INSERT INTO public.sys_session_tables (name, ddl) VALUES
 ('ZENTA.ZENTA_SESSION',
  'CREATE TEMP TABLE IF NOT EXISTS zenta__zenta_session (name VARCHAR(100) NOT NULL, c_value VARCHAR(4000), n_value NUMERIC)'),
 ('ZENTA.CLAUSULA_IN',
  'CREATE TEMP TABLE IF NOT EXISTS zenta__clausula_in (chave NUMERIC(10) NOT NULL, numero NUMERIC, data TIMESTAMP(0), caracter VARCHAR(4000))'),
 ('ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO',
  'CREATE TEMP TABLE IF NOT EXISTS zenta_fis__inconsistencia_contabilizacao (codigo_empresa NUMERIC(5), data TIMESTAMP(0), chave VARCHAR(60), especie VARCHAR(10), documento VARCHAR(60), descricao_erro VARCHAR(4000))')
ON CONFLICT (name) DO UPDATE SET ddl = EXCLUDED.ddl;
