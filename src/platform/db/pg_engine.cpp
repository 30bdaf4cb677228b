// The server side of the layer on PostgreSQL: the engine tables every plant has (users, roles,
// DUAL, the plant marker), the ERP's schemas, and the functions the Oracle dialect needs where the
// server has no function of the same meaning. Installed by plantdb create and upgrade (serverEngineScript).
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

-- The same arithmetic by name, as statements written for both backends call it.
CREATE OR REPLACE FUNCTION plantdb.ora_date_add(d TIMESTAMP, days NUMERIC) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.ora_plus(d, days) $$;
CREATE OR REPLACE FUNCTION plantdb.ora_date_diff(a TIMESTAMP, b TIMESTAMP) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.ora_minus(a, b) $$;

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
  -- WW: weeks counted from the first day of the year; CC: the century, from its year 1;
  -- IYYY: the first day of the ISO year.
  IF f = 'WW' THEN RETURN date_trunc('day', d) - make_interval(days => ((extract(doy FROM d)::INT - 1) % 7)); END IF;
  IF f IN ('CC', 'SCC') THEN
    RETURN make_timestamp(((extract(year FROM d)::INT - 1) / 100) * 100 + 1, 1, 1, 0, 0, 0);
  END IF;
  IF f IN ('IYYY', 'IYY', 'IY', 'I') THEN
    RETURN date_trunc('week', make_timestamp(extract(isoyear FROM d)::INT, 1, 4, 0, 0, 0));
  END IF;
  IF f IN ('DAY', 'DY', 'D') THEN RETURN date_trunc('day', d) - make_interval(days => extract(dow FROM d)::INT); END IF;
  RAISE EXCEPTION 'TRUNC: date format ''%'' is not valid here', f;
END $$;
CREATE OR REPLACE FUNCTION plantdb.trunc(n NUMERIC, digits NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.trunc(n, trunc(digits)::INT) $$;
CREATE OR REPLACE FUNCTION plantdb.round(n NUMERIC, digits NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.round(n, trunc(digits)::INT) $$;

-- GREATEST and LEAST as Oracle's: NULL when any argument is NULL.
CREATE OR REPLACE FUNCTION plantdb.greatest(VARIADIC a anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT max(x) FROM unnest(a) x) END $$;
CREATE OR REPLACE FUNCTION plantdb.least(VARIADIC a anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT min(x) FROM unnest(a) x) END $$;

-- ROUND of a date: to the nearest unit of the format (day by default), half up.
CREATE OR REPLACE FUNCTION plantdb.round(d TIMESTAMP, fmt TEXT DEFAULT 'DD') RETURNS TIMESTAMP(0) LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f TEXT := upper(trim(fmt)); t TIMESTAMP;
BEGIN
  IF d IS NULL OR f IS NULL THEN RETURN NULL; END IF;
  IF f IN ('DD', 'DDD', 'J') THEN
    t := date_trunc('day', d);
    RETURN CASE WHEN d >= t + INTERVAL '12 hours' THEN t + INTERVAL '1 day' ELSE t END;
  END IF;
  IF f IN ('MM', 'MON', 'MONTH', 'RM') THEN
    t := date_trunc('month', d);
    RETURN CASE WHEN extract(day FROM d) >= 16 THEN t + INTERVAL '1 month' ELSE t END;
  END IF;
  IF f IN ('YYYY', 'YEAR', 'YYY', 'YY', 'Y', 'SYYYY', 'SYEAR') THEN
    t := date_trunc('year', d);
    RETURN CASE WHEN extract(month FROM d) >= 7 THEN t + INTERVAL '1 year' ELSE t END;
  END IF;
  IF f = 'Q' THEN
    t := date_trunc('quarter', d);
    RETURN CASE WHEN d >= t + INTERVAL '1 month' + INTERVAL '15 days' THEN t + INTERVAL '3 months' ELSE t END;
  END IF;
  IF f IN ('HH', 'HH12', 'HH24') THEN
    t := date_trunc('hour', d);
    RETURN CASE WHEN d >= t + INTERVAL '30 minutes' THEN t + INTERVAL '1 hour' ELSE t END;
  END IF;
  IF f = 'MI' THEN
    t := date_trunc('minute', d);
    RETURN CASE WHEN d >= t + INTERVAL '30 seconds' THEN t + INTERVAL '1 minute' ELSE t END;
  END IF;
  IF f = 'IW' THEN
    t := date_trunc('week', d);
    RETURN CASE WHEN d >= t + INTERVAL '3 days 12 hours' THEN t + INTERVAL '7 days' ELSE t END;
  END IF;
  RAISE EXCEPTION 'ROUND: date format ''%'' is not valid here', f;
END $$;

-- MONTHS_BETWEEN: whole months when both days are the same or both the last of their month,
-- else the difference of the days over 31 (times of day included).
CREATE OR REPLACE FUNCTION plantdb.months_between(a TIMESTAMP, b TIMESTAMP) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL
    WHEN extract(day FROM a) = extract(day FROM b)
      OR (a::DATE = (date_trunc('month', a) + INTERVAL '1 month - 1 day')::DATE
          AND b::DATE = (date_trunc('month', b) + INTERVAL '1 month - 1 day')::DATE)
      THEN ((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b))::NUMERIC
    ELSE ((extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
          + ((extract(day FROM a) - extract(day FROM b)) * 86400
             + extract(epoch FROM a::TIME) - extract(epoch FROM b::TIME)) / (31 * 86400.0))::NUMERIC END $$;

-- MOD with Oracle's zero divisor: MOD(n, 0) is n.
CREATE OR REPLACE FUNCTION plantdb.mod(a NUMERIC, b NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;
CREATE OR REPLACE FUNCTION plantdb.mod(a INT, b INT) RETURNS INT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN b = 0 THEN a WHEN b = -1 THEN 0 ELSE pg_catalog.mod(a, b) END $$;
CREATE OR REPLACE FUNCTION plantdb.mod(a BIGINT, b BIGINT) RETURNS BIGINT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN b = 0 THEN a WHEN b = -1 THEN 0 ELSE pg_catalog.mod(a, b) END $$;

-- REPLACE with Oracle's NULLs: no search text leaves the text as it is, no replacement removes it.
CREATE OR REPLACE FUNCTION plantdb.replace(s TEXT, f TEXT, r TEXT DEFAULT NULL) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL WHEN COALESCE(f, '') = '' THEN NULLIF(s, '')
    ELSE NULLIF(pg_catalog.replace(s, f, COALESCE(r, '')), '') END $$;

-- CHR and ASCII on the plant's character set (Windows-1252: 128 is the euro sign).
CREATE OR REPLACE FUNCTION plantdb.chr(n INT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF n IS NULL THEN RETURN NULL; END IF;
  IF n < 0 OR n > 255 THEN RAISE EXCEPTION 'CHR: character code % is outside the character set', n; END IF;
  IF n = 0 THEN RETURN NULL; END IF;
  RETURN convert_from(decode(lpad(to_hex(n), 2, '0'), 'hex'), 'WIN1252');
END $$;
CREATE OR REPLACE FUNCTION plantdb.chr(n NUMERIC) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.chr(trunc(n)::INT) $$;
CREATE OR REPLACE FUNCTION plantdb.ascii(s TEXT) RETURNS INT LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  RETURN get_byte(convert_to(left(s, 1), 'WIN1252'), 0);
EXCEPTION WHEN untranslatable_character THEN
  RETURN pg_catalog.ascii(s);
END $$;

CREATE OR REPLACE FUNCTION plantdb.add_months(d TIMESTAMP, n NUMERIC) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d IS NULL OR n IS NULL THEN NULL
    WHEN d::DATE = (date_trunc('month', d) + INTERVAL '1 month' - INTERVAL '1 day')::DATE
      THEN (date_trunc('month', d) + make_interval(months => trunc(n)::INT + 1) - INTERVAL '1 day' + d::TIME)::TIMESTAMP(0)
    ELSE (d + make_interval(months => trunc(n)::INT))::TIMESTAMP(0) END $$;
CREATE OR REPLACE FUNCTION plantdb.last_day(d TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT (date_trunc('month', d) + INTERVAL '1 month' - INTERVAL '1 day' + d::TIME)::TIMESTAMP(0) $$;

-- TO_DATE gives a date with its time of day (the server's to_date drops it).
-- A format without the year or the month takes them from the database clock (day 1 by default).
CREATE OR REPLACE FUNCTION plantdb.to_date(t TEXT, fmt TEXT) RETURNS TIMESTAMP(0) LANGUAGE plpgsql STABLE AS $$
DECLARE r TIMESTAMP; f TEXT := upper(fmt);
BEGIN
  IF NULLIF(t, '') IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  r := to_timestamp(t, fmt)::TIMESTAMP(0);
  IF f ~ '(Y|J)' AND f ~ '(MM|MON|RM|DDD|J)' THEN RETURN r; END IF;
  RETURN make_timestamp(CASE WHEN f ~ '(Y|J)' THEN extract(year FROM r)::INT ELSE extract(year FROM plantdb.sysdate())::INT END,
                        CASE WHEN f ~ '(MM|MON|RM|DDD|J)' THEN extract(month FROM r)::INT
                             ELSE extract(month FROM plantdb.sysdate())::INT END,
                        extract(day FROM r)::INT, extract(hour FROM r)::INT, extract(minute FROM r)::INT,
                        extract(second FROM r));
END $$;
CREATE OR REPLACE FUNCTION plantdb.to_date(t TEXT) RETURNS TIMESTAMP(0) LANGUAGE sql STABLE AS $$
  SELECT NULLIF(t, '')::TIMESTAMP(0) $$;
CREATE OR REPLACE FUNCTION plantdb.to_number(t TEXT) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(trim(t), '')::NUMERIC $$;
CREATE OR REPLACE FUNCTION plantdb.to_number(n NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$ SELECT n $$;
-- TO_NUMBER with the NLS_NUMERIC_CHARACTERS argument: the text's decimal and group characters
-- become the server's own before it is read.
CREATE OR REPLACE FUNCTION plantdb.to_number(t TEXT, fmt TEXT, nls TEXT) RETURNS NUMERIC LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE chars TEXT := substring(nls FROM '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''(..)''');
BEGIN
  IF NULLIF(trim(t), '') IS NULL OR fmt IS NULL OR nls IS NULL THEN RETURN NULL; END IF;
  IF chars IS NULL THEN RAISE EXCEPTION 'TO_NUMBER: NLS parameter ''%'' is not supported', nls; END IF;
  RETURN pg_catalog.to_number(translate(t, substr(chars, 1, 1) || substr(chars, 2, 1), '.,'),
                              replace(replace(upper(fmt), 'D', '.'), 'G', ','));
END $$;

-- TO_CHAR with no format, and with the NLS_NUMERIC_CHARACTERS argument (decimal and group characters).
CREATE OR REPLACE FUNCTION plantdb.to_char(n NUMERIC) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT plantdb.ora_text(n) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(d TIMESTAMP) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT plantdb.ora_text(d) $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(t TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT t $$;
-- A text formatted with a number model is read as a number first, as Oracle does; it is also the
-- overload an untyped NULL (a NULL parameter, say) finds.
CREATE OR REPLACE FUNCTION plantdb.to_char(t TEXT, fmt TEXT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF t IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  RETURN plantdb.to_char(t::NUMERIC, fmt);
END $$;
-- Oracle's FM switches the fill mode for the rest of the model (a second FM switches it back);
-- the server's FM acts on the next element only, so each element after an FM gets its own.
CREATE OR REPLACE FUNCTION plantdb.ora_date_format(fmt TEXT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  elements CONSTANT TEXT[] := ARRAY['SSSSS', 'SYYYY', 'MONTH', 'A.M.', 'P.M.', 'HH24', 'HH12', 'YYYY', 'IYYY', 'DDD',
                                    'YYY', 'IYY', 'MON', 'DAY', 'HH', 'MI', 'SS', 'MS', 'US', 'YY', 'IY', 'MM', 'DD',
                                    'DY', 'WW', 'IW', 'CC', 'AM', 'PM', 'FF', 'RM', 'Y', 'I', 'Q', 'W', 'D', 'J'];
  r TEXT := ''; i INT := 1; n INT := length(fmt); fm BOOLEAN := false; e TEXT; matched BOOLEAN; q INT;
BEGIN
  IF fmt IS NULL OR position('FM' IN upper(fmt)) = 0 THEN RETURN fmt; END IF;
  WHILE i <= n LOOP
    IF substr(fmt, i, 1) = '"' THEN
      q := strpos(substr(fmt, i + 1), '"');
      IF q = 0 THEN r := r || substr(fmt, i); EXIT; END IF;
      r := r || substr(fmt, i, q + 1);
      i := i + q + 1;
      CONTINUE;
    END IF;
    IF upper(substr(fmt, i, 2)) = 'FM' THEN fm := NOT fm; i := i + 2; CONTINUE; END IF;
    matched := false;
    FOREACH e IN ARRAY elements LOOP
      IF upper(substr(fmt, i, length(e))) = e THEN
        r := r || CASE WHEN fm THEN 'FM' ELSE '' END || substr(fmt, i, length(e));
        i := i + length(e);
        matched := true;
        EXIT;
      END IF;
    END LOOP;
    IF NOT matched THEN r := r || substr(fmt, i, 1); i := i + 1; END IF;
  END LOOP;
  RETURN r;
END $$;
CREATE OR REPLACE FUNCTION plantdb.to_char(d TIMESTAMP, fmt TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(pg_catalog.to_char(d, plantdb.ora_date_format(fmt)), '') $$;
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
  -- A mask without D and G has only literal '.' and ',', which the characters do not change.
  IF upper(fmt) !~ '[DG]' THEN RETURN plantdb.to_char(n, fmt); END IF;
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
-- A number where a text is wanted is read as its text, as Oracle does (a layout that pads a
-- product code kept as a number, say).
CREATE OR REPLACE FUNCTION plantdb.rpad(v NUMERIC, n NUMERIC, fill TEXT DEFAULT ' ') RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.rpad(plantdb.ora_text(v), n, fill) $$;
CREATE OR REPLACE FUNCTION plantdb.lpad(v NUMERIC, n NUMERIC, fill TEXT DEFAULT ' ') RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.lpad(plantdb.ora_text(v), n, fill) $$;
CREATE OR REPLACE FUNCTION plantdb.substr(v NUMERIC, pos NUMERIC, len NUMERIC DEFAULT NULL) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$
  SELECT plantdb.substr(plantdb.ora_text(v), pos, len) $$;
CREATE OR REPLACE FUNCTION plantdb.length(v NUMERIC) RETURNS INT LANGUAGE sql IMMUTABLE AS $$
  SELECT length(plantdb.ora_text(v)) $$;
-- TRUNC of a text reads it as a number, as Oracle does; it is also the overload an untyped NULL
-- (a NULL parameter, say) finds.
CREATE OR REPLACE FUNCTION plantdb.trunc(t TEXT) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.trunc(t::NUMERIC) $$;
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

QString serverEngineScript() { return QString::fromUtf8(kEngine); }

}  // namespace db
