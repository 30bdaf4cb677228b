-- Plants on a PostgreSQL server: Oracle's catalog views over the server's own catalog (the
-- session-private tables are the session's temporary tables SCHEMA__TABLE), and the rights the
-- ERP grants to roles.
CREATE OR REPLACE VIEW public.all_tab_columns AS
SELECT upper(CASE WHEN c.table_schema LIKE 'pg\_temp%' THEN split_part(c.table_name, '__', 1) ELSE c.table_schema END)::VARCHAR AS owner,
       upper(CASE WHEN c.table_schema LIKE 'pg\_temp%' THEN split_part(c.table_name, '__', 2) ELSE c.table_name END)::VARCHAR AS table_name,
       upper(c.column_name)::VARCHAR AS column_name,
       (CASE WHEN c.data_type IN ('numeric', 'integer', 'bigint', 'smallint', 'double precision', 'real') THEN 'NUMBER'
             WHEN c.data_type IN ('character varying', 'text') THEN 'VARCHAR2'
             WHEN c.data_type = 'character' THEN 'CHAR'
             WHEN c.data_type LIKE 'timestamp%' OR c.data_type = 'date' THEN 'DATE'
             WHEN c.data_type = 'bytea' THEN 'BLOB'
             ELSE upper(c.data_type) END)::VARCHAR AS data_type
FROM information_schema.columns c
WHERE c.table_schema LIKE 'zenta%' OR c.table_schema = 'saida_producao' OR (c.table_schema LIKE 'pg\_temp%' AND c.table_name LIKE 'zenta%\_\_%');

CREATE OR REPLACE VIEW public.all_sequences AS
SELECT upper(sequence_schema)::VARCHAR AS sequence_owner, upper(sequence_name)::VARCHAR AS sequence_name,
       increment::NUMERIC AS increment_by
FROM information_schema.sequences WHERE sequence_schema LIKE 'zenta%';

CREATE TABLE IF NOT EXISTS public.role_tab_privs (
  role TEXT NOT NULL,
  owner TEXT NOT NULL,
  table_name TEXT NOT NULL,
  privilege TEXT NOT NULL,
  PRIMARY KEY (role, owner, table_name, privilege)
);
