// The server side of the layer on PostgreSQL: the engine tables every plant has (users, roles,
// DUAL, the plant marker), the ERP's schemas, and the functions the Oracle dialect needs where the
// server has no function of the same meaning. Installed by installServerEngine (plantdb create).
#include "platform/db/backend.h"
#include "platform/db/pg_link.h"

namespace db {

namespace {

const char* kEngine = R"SQL(
CREATE SCHEMA IF NOT EXISTS plantdb;
CREATE SCHEMA IF NOT EXISTS zenta;
CREATE SCHEMA IF NOT EXISTS zenta_pcp;
CREATE SCHEMA IF NOT EXISTS zenta_ven;
CREATE SCHEMA IF NOT EXISTS zenta_fis;
CREATE SCHEMA IF NOT EXISTS zenta_rh;
CREATE SCHEMA IF NOT EXISTS zenta_mat;
CREATE SCHEMA IF NOT EXISTS zenta_pec;
CREATE SCHEMA IF NOT EXISTS zenta_fin;
CREATE SCHEMA IF NOT EXISTS saida_producao;

CREATE TABLE IF NOT EXISTS public.sys_users (
  username TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created TIMESTAMP(0) NOT NULL
);
CREATE OR REPLACE VIEW public.all_users AS SELECT username, user_id, created FROM public.sys_users;
CREATE TABLE IF NOT EXISTS public.dual (dummy VARCHAR(1));
INSERT INTO public.dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM public.dual);
CREATE TABLE IF NOT EXISTS public.sys_plant (key TEXT PRIMARY KEY, value TEXT);
INSERT INTO public.sys_plant (key, value) VALUES ('format', 'saida-producao plant 1') ON CONFLICT (key) DO NOTHING;
CREATE TABLE IF NOT EXISTS public.sys_roles (role TEXT PRIMARY KEY, password_hash TEXT NOT NULL);
-- Session-private tables: NAME as the SQL writes it (SCHEMA.TABLE, upper case) and the statement
-- that makes the session's temporary table (named schema__table).
CREATE TABLE IF NOT EXISTS public.sys_session_tables (name TEXT PRIMARY KEY, ddl TEXT NOT NULL);
-- Stored functions that run on the server itself (SCHEMA.PACKAGE.UNIT, upper case), as the
-- function SCHEMA.PACKAGE__UNIT; every other stored unit runs in the calling process.
CREATE TABLE IF NOT EXISTS public.sys_server_units (name TEXT PRIMARY KEY);

-- Package variables of the session, as the layer passes them to the server.
CREATE OR REPLACE FUNCTION plantdb.package_variable(name TEXT) RETURNS TEXT LANGUAGE sql STABLE AS $$
  SELECT NULLIF(current_setting('plantdb.v_' || lower(replace(name, '.', '__')), true), '') $$;

-- SYSDATE: the server's clock, unless the session fixed it (ISO text) or shifted it ('+N'/'-N' seconds).
CREATE OR REPLACE FUNCTION plantdb.sysdate() RETURNS TIMESTAMP(0) LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN COALESCE(current_setting('plantdb.clock', true), '') = '' THEN LOCALTIMESTAMP(0)
    WHEN left(current_setting('plantdb.clock', true), 1) IN ('+', '-')
      THEN (LOCALTIMESTAMP(0) + make_interval(secs => current_setting('plantdb.clock', true)::double precision))::TIMESTAMP(0)
    ELSE current_setting('plantdb.clock', true)::TIMESTAMP(0) END $$;

CREATE OR REPLACE FUNCTION plantdb.ora_user() RETURNS TEXT LANGUAGE sql STABLE AS $$
  SELECT NULLIF(current_setting('plantdb.user', true), '') $$;

-- Text of a value as '||' and the text functions see it: numbers without trailing zeros and
-- without a leading zero before the point, dates in the storage form.
CREATE OR REPLACE FUNCTION plantdb.ora_text(v TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION plantdb.ora_text(v NUMERIC) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(trim_scale(v)::TEXT, '^(-?)0\.', '\1.') $$;
CREATE OR REPLACE FUNCTION plantdb.ora_text(v TIMESTAMP) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT to_char(v, 'YYYY-MM-DD HH24:MI:SS') $$;

-- Oracle's + and - with dates: date + days, date - days, date - date in days.
CREATE OR REPLACE FUNCTION plantdb.ora_plus(a TIMESTAMP, b NUMERIC) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT (a + make_interval(secs => round(b * 86400)::double precision))::TIMESTAMP(0) $$;
CREATE OR REPLACE FUNCTION plantdb.ora_plus(a NUMERIC, b TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.ora_plus(b, a) $$;
CREATE OR REPLACE FUNCTION plantdb.ora_plus(a NUMERIC, b NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT a + b $$;
CREATE OR REPLACE FUNCTION plantdb.ora_minus(a TIMESTAMP, b NUMERIC) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.ora_plus(a, -b) $$;
CREATE OR REPLACE FUNCTION plantdb.ora_minus(a TIMESTAMP, b TIMESTAMP) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT (extract(epoch FROM a) - extract(epoch FROM b)) / 86400 $$;
CREATE OR REPLACE FUNCTION plantdb.ora_minus(a NUMERIC, b NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT a - b $$;

CREATE OR REPLACE FUNCTION plantdb.nvl(a anycompatible, b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$
  SELECT COALESCE(a, b) $$;
CREATE OR REPLACE FUNCTION plantdb.nvl2(a anyelement, b anycompatible, c anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NOT NULL THEN b ELSE c END $$;
CREATE OR REPLACE FUNCTION plantdb.nvl2(a TEXT, b anycompatible, c anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NOT NULL AND a <> '' THEN b ELSE c END $$;

-- TRUNC and ROUND of dates and numbers (a number of digits may come as any number).
CREATE OR REPLACE FUNCTION plantdb.trunc(d TIMESTAMP, fmt TEXT DEFAULT 'DD') RETURNS TIMESTAMP(0) LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f TEXT := upper(trim(fmt));
BEGIN
  IF d IS NULL OR f IS NULL THEN RETURN NULL; END IF;
  IF f IN ('DD', 'DDD', 'J') THEN RETURN date_trunc('day', d); END IF;
  IF f IN ('MM', 'MON', 'MONTH', 'RM') THEN RETURN date_trunc('month', d); END IF;
  IF f IN ('YYYY', 'YEAR', 'YYY', 'YY', 'Y', 'SYYYY', 'SYEAR') THEN RETURN date_trunc('year', d); END IF;
  IF f = 'Q' THEN RETURN date_trunc('quarter', d); END IF;
  IF f IN ('HH', 'HH12', 'HH24') THEN RETURN date_trunc('hour', d); END IF;
  IF f = 'MI' THEN RETURN date_trunc('minute', d); END IF;
  IF f = 'IW' THEN RETURN date_trunc('week', d); END IF;
  IF f IN ('DAY', 'DY', 'D') THEN RETURN date_trunc('day', d) - make_interval(days => extract(dow FROM d)::INT); END IF;
  RAISE EXCEPTION 'TRUNC: date format ''%'' is not valid here', f;
END $$;
CREATE OR REPLACE FUNCTION plantdb.trunc(n NUMERIC, digits NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.trunc(n, digits::INT) $$;
CREATE OR REPLACE FUNCTION plantdb.round(n NUMERIC, digits NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.round(n, digits::INT) $$;

CREATE OR REPLACE FUNCTION plantdb.add_months(d TIMESTAMP, n NUMERIC) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d IS NULL OR n IS NULL THEN NULL
    WHEN d::DATE = (date_trunc('month', d) + INTERVAL '1 month' - INTERVAL '1 day')::DATE
      THEN (date_trunc('month', d) + make_interval(months => trunc(n)::INT + 1) - INTERVAL '1 day' + d::TIME)::TIMESTAMP(0)
    ELSE (d + make_interval(months => trunc(n)::INT))::TIMESTAMP(0) END $$;
CREATE OR REPLACE FUNCTION plantdb.last_day(d TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT (date_trunc('month', d) + INTERVAL '1 month' - INTERVAL '1 day' + d::TIME)::TIMESTAMP(0) $$;

-- TO_DATE gives a date with its time of day (the server's to_date drops it).
CREATE OR REPLACE FUNCTION plantdb.to_date(t TEXT, fmt TEXT) RETURNS TIMESTAMP(0) LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN NULLIF(t, '') IS NULL OR fmt IS NULL THEN NULL ELSE to_timestamp(t, fmt)::TIMESTAMP(0) END $$;
CREATE OR REPLACE FUNCTION plantdb.to_date(t TEXT) RETURNS TIMESTAMP(0) LANGUAGE sql STABLE AS $$
  SELECT NULLIF(t, '')::TIMESTAMP(0) $$;
CREATE OR REPLACE FUNCTION plantdb.to_number(t TEXT) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(trim(t), '')::NUMERIC $$;
CREATE OR REPLACE FUNCTION plantdb.to_number(n NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$ SELECT n $$;

-- TO_CHAR with no format, and with the NLS_NUMERIC_CHARACTERS argument (decimal and group characters).
CREATE OR REPLACE FUNCTION plantdb.to_char(n NUMERIC) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT plantdb.ora_text(n) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(d TIMESTAMP) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT plantdb.ora_text(d) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(t TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT t $$;
-- A number too large for its mask fills the whole field with '#', sign position included.
CREATE OR REPLACE FUNCTION plantdb.to_char(n NUMERIC, fmt TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN r LIKE '%#%' THEN repeat('#', length(r)) ELSE NULLIF(r, '') END
    FROM (SELECT pg_catalog.to_char(n, fmt) AS r) x $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(n INT, fmt TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.to_char(n::NUMERIC, fmt) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(n BIGINT, fmt TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.to_char(n::NUMERIC, fmt) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(n DOUBLE PRECISION, fmt TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.to_char(n::NUMERIC, fmt) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(n NUMERIC, fmt TEXT, nls TEXT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  chars TEXT := substring(nls FROM '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''(..)''');
  plain TEXT;
BEGIN
  IF n IS NULL OR fmt IS NULL OR nls IS NULL THEN RETURN NULL; END IF;
  IF chars IS NULL THEN RAISE EXCEPTION 'TO_CHAR: NLS parameter ''%'' is not supported', nls; END IF;
  -- D and G with the server's own characters, then swapped for the asked ones.
  plain := plantdb.to_char(n, replace(replace(upper(fmt), 'D', '.'), 'G', ','));
  RETURN translate(plain, '.,', substr(chars, 1, 1) || substr(chars, 2, 1));
END $$;

-- String functions with Oracle's positions and NULL for an empty result.
CREATE OR REPLACE FUNCTION plantdb.substr(s TEXT, pos NUMERIC, len NUMERIC DEFAULT NULL) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE l INT := length(s); p INT := trunc(pos)::INT; st INT;
BEGIN
  IF s IS NULL OR pos IS NULL THEN RETURN NULL; END IF;
  IF len IS NOT NULL AND trunc(len) < 1 THEN RETURN NULL; END IF;
  st := CASE WHEN p > 0 THEN p WHEN p = 0 THEN 1 ELSE l + p + 1 END;
  IF st < 1 OR st > l THEN RETURN NULL; END IF;
  RETURN NULLIF(CASE WHEN len IS NULL THEN pg_catalog.substr(s, st) ELSE pg_catalog.substr(s, st, trunc(len)::INT) END, '');
END $$;
CREATE OR REPLACE FUNCTION plantdb.substr(s TEXT, pos INT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.substr(s, pos::NUMERIC, NULL::NUMERIC) $$;
CREATE OR REPLACE FUNCTION plantdb.substr(s TEXT, pos INT, len INT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.substr(s, pos::NUMERIC, len::NUMERIC) $$;
CREATE OR REPLACE FUNCTION plantdb.instr(s TEXT, sub TEXT, pos NUMERIC DEFAULT 1, occ NUMERIC DEFAULT 1) RETURNS INT
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE l INT := length(s); m INT := length(sub); p INT := trunc(pos)::INT; o INT := trunc(occ)::INT; found INT := 0; i INT;
BEGIN
  IF s IS NULL OR sub IS NULL OR pos IS NULL OR occ IS NULL THEN RETURN NULL; END IF;
  IF o < 1 THEN RAISE EXCEPTION 'INSTR: occurrence must be greater than zero (got %)', o; END IF;
  IF p = 0 OR m > l THEN RETURN 0; END IF;
  IF p > 0 THEN
    FOR i IN p .. l - m + 1 LOOP
      IF pg_catalog.substr(s, i, m) = sub THEN found := found + 1; IF found = o THEN RETURN i; END IF; END IF;
    END LOOP;
  ELSE
    FOR i IN REVERSE least(l + p + 1, l - m + 1) .. 1 LOOP
      IF pg_catalog.substr(s, i, m) = sub THEN found := found + 1; IF found = o THEN RETURN i; END IF; END IF;
    END LOOP;
  END IF;
  RETURN 0;
END $$;
CREATE OR REPLACE FUNCTION plantdb.rpad(s TEXT, n NUMERIC, fill TEXT DEFAULT ' ') RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 1 THEN NULL ELSE NULLIF(pg_catalog.rpad(s, trunc(n)::INT, fill), '') END $$;
CREATE OR REPLACE FUNCTION plantdb.lpad(s TEXT, n NUMERIC, fill TEXT DEFAULT ' ') RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 1 THEN NULL ELSE NULLIF(pg_catalog.lpad(s, trunc(n)::INT, fill), '') END $$;
CREATE OR REPLACE FUNCTION plantdb.rpad(s TEXT, n INT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.rpad(s, n::NUMERIC, ' ') $$;
CREATE OR REPLACE FUNCTION plantdb.rpad(s TEXT, n INT, fill TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.rpad(s, n::NUMERIC, fill) $$;
CREATE OR REPLACE FUNCTION plantdb.lpad(s TEXT, n INT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.lpad(s, n::NUMERIC, ' ') $$;
CREATE OR REPLACE FUNCTION plantdb.lpad(s TEXT, n INT, fill TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.lpad(s, n::NUMERIC, fill) $$;
)SQL";

}  // namespace

void installServerEngine(const QString& address) {
  PgLink link(address);
  link.exec(QStringLiteral("BEGIN"));
  try {
    link.exec(QString::fromUtf8(kEngine));
    link.exec(QStringLiteral("COMMIT"));
  } catch (...) {
    try {
      link.exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    throw;
  }
}

}  // namespace db
