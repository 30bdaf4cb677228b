-- Plants on a PostgreSQL server: the stored functions that the station calls with values of the
-- statement's rows, which therefore run on the server. They mean exactly what the stand-in's
-- units of the same name mean (erp/units); the other units run in the calling process.
-- public.sys_server_units lists them for the layer.

-- SITUACAO_HISTORICO: SITUACAO of the programme's newest open hours row, or null.
CREATE OR REPLACE FUNCTION zenta_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(id NUMERIC)
RETURNS TEXT LANGUAGE sql STABLE AS $$
  SELECT h.situacao FROM zenta_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = id AND h.data_fim IS NULL
   ORDER BY h.data_inicio DESC, h.id_historico_horas_tabela_pcp DESC LIMIT 1 $$;

-- SITUACAO_TABELA_PCP: Encerrada, Inativa, Iniciada, Pausada, Interrompida or Não iniciada.
CREATE OR REPLACE FUNCTION zenta_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(id NUMERIC)
RETURNS TEXT LANGUAGE plpgsql STABLE AS $$
DECLARE t RECORD; aberta TEXT;
BEGIN
  IF id IS NULL THEN RETURN NULL; END IF;
  SELECT upper(trim(p.situacao)) AS situacao, p.data_encerramento INTO t FROM zenta_pcp.tabela_pcp p WHERE p.id_tabela_pcp = id;
  IF NOT FOUND THEN RETURN NULL; END IF;
  IF t.data_encerramento IS NOT NULL OR t.situacao = 'E' THEN RETURN 'Encerrada'; END IF;
  IF t.situacao = 'I' THEN RETURN 'Inativa'; END IF;
  aberta := upper(trim(zenta_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(id)));
  IF aberta IS NOT NULL THEN
    RETURN CASE WHEN aberta IN ('A', 'S') THEN 'Iniciada' ELSE 'Pausada' END;
  END IF;
  IF EXISTS (SELECT 1 FROM zenta_pcp.historico_horas_tabela_pcp h WHERE h.id_tabela_pcp = id) THEN
    RETURN 'Interrompida';
  END IF;
  RETURN 'Não iniciada';
END $$;

-- VISUALIZAOPTURNO(programme, line, kind): 1 when the session user may produce the programme on
-- the line now (kind 'I' also checks the clock against the shift's hours), else null.
CREATE OR REPLACE FUNCTION zenta_pcp.pkg_linha_producao__visualizaopturno(id NUMERIC, linha NUMERIC, tipo TEXT)
RETURNS NUMERIC LANGUAGE plpgsql STABLE AS $$
DECLARE
  t RECORD; alvo NUMERIC; turno_usuario NUMERIC; turno NUMERIC; h RECORD; agora INT; inicio INT; fim INT;
BEGIN
  IF id IS NULL THEN RETURN NULL; END IF;
  SELECT p.id_linha_producao, p.id_turno INTO t FROM zenta_pcp.tabela_pcp p WHERE p.id_tabela_pcp = id;
  IF NOT FOUND THEN RETURN NULL; END IF;
  alvo := COALESCE(linha, t.id_linha_producao);
  IF t.id_linha_producao IS NOT NULL AND linha IS NOT NULL AND trunc(t.id_linha_producao) <> trunc(linha) THEN
    RETURN NULL;
  END IF;
  IF alvo IS NOT NULL THEN
    SELECT u.id_turno INTO turno_usuario FROM zenta_pcp.usuario_linha_producao u
     WHERE u.id_linha_producao = trunc(alvo) AND upper(u.usuario) = upper(trim(plantdb.ora_user())) LIMIT 1;
  END IF;
  IF t.id_turno IS NOT NULL AND turno_usuario IS NOT NULL AND t.id_turno <> turno_usuario THEN RETURN NULL; END IF;
  turno := COALESCE(t.id_turno, turno_usuario);
  IF turno IS NULL THEN RETURN 1; END IF;
  IF upper(trim(COALESCE(tipo, ''))) <> 'I' THEN RETURN 1; END IF;
  SELECT s.hora_inicio, s.hora_fim INTO h FROM zenta_pcp.turno s WHERE s.id_turno = turno;
  IF NOT FOUND THEN RETURN NULL; END IF;
  IF trim(h.hora_inicio) !~ '^\d\d:\d\d$' OR trim(h.hora_fim) !~ '^\d\d:\d\d$' THEN RETURN NULL; END IF;
  inicio := split_part(trim(h.hora_inicio), ':', 1)::INT * 60 + split_part(trim(h.hora_inicio), ':', 2)::INT;
  fim := split_part(trim(h.hora_fim), ':', 1)::INT * 60 + split_part(trim(h.hora_fim), ':', 2)::INT;
  IF inicio > 1439 OR fim > 1439 THEN RETURN NULL; END IF;
  agora := extract(hour FROM plantdb.sysdate())::INT * 60 + extract(minute FROM plantdb.sysdate())::INT;
  IF inicio = fim THEN RETURN 1; END IF;
  IF inicio < fim THEN RETURN CASE WHEN agora >= inicio AND agora < fim THEN 1 END; END IF;
  RETURN CASE WHEN agora >= inicio OR agora < fim THEN 1 END;
END $$;

-- PERMISSAO_EMPRESA(company): 1 when the session user may work for it, else 0.
CREATE OR REPLACE FUNCTION zenta.permissao_empresa(empresa NUMERIC) RETURNS NUMERIC LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN empresa IS NULL THEN 0
              WHEN EXISTS (SELECT 1 FROM zenta.usuario_empresa ue
                             JOIN zenta_fis.empresa e ON e.codigo_empresa = ue.codigo_empresa
                            WHERE ue.usuario = upper(trim(plantdb.ora_user())) AND ue.codigo_empresa = trunc(empresa))
              THEN 1 ELSE 0 END $$;

-- PESO_BRUTO_PRODUTO(product, net weight, pieces, boxes, item tare): gross weight of `boxes`
-- boxes of the product holding the net weight in `pieces` pieces: net + boxes x (box +
-- EMBALAGEM_COLETIVA) + pieces x EMBALAGEM_INDIVIDUAL, the box being the item tare when positive,
-- else the packaging's PESO. No pieces (null or 0) count as QUANTIDADE_EMBALAGEM, null boxes as 1,
-- a null net weight as 0; rounded to grams; null for an unknown product.
CREATE OR REPLACE FUNCTION zenta_ven.peso_bruto_produto(seq NUMERIC, liquido NUMERIC, pecas NUMERIC, volumes NUMERIC,
                                                        tara_item NUMERIC)
RETURNS NUMERIC LANGUAGE plpgsql STABLE AS $$
DECLARE p RECORD; n NUMERIC; caixa NUMERIC;
BEGIN
  IF seq IS NULL THEN RETURN NULL; END IF;
  SELECT COALESCE(pr.embalagem_individual, 0) AS individual, COALESCE(pr.embalagem_coletiva, 0) AS coletiva,
         COALESCE(pr.quantidade_embalagem, 0) AS quantidade, COALESCE(e.peso, 0) AS peso INTO p
    FROM zenta_ven.produto pr LEFT JOIN zenta_ven.embalagem e ON e.id_embalagem = pr.id_embalagem
   WHERE pr.sequencial_produto = trunc(seq);
  IF NOT FOUND THEN RETURN NULL; END IF;
  n := CASE WHEN pecas IS NULL OR pecas <= 0 THEN p.quantidade ELSE pecas END;
  caixa := CASE WHEN COALESCE(tara_item, 0) > 0 THEN tara_item ELSE p.peso END;
  RETURN round(COALESCE(liquido, 0) + COALESCE(volumes, 1) * (caixa + p.coletiva) + n * p.individual, 3);
END $$;

INSERT INTO public.sys_server_units (name) VALUES
  ('ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO'),
  ('ZENTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP'),
  ('ZENTA_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO'),
  ('ZENTA.PERMISSAO_EMPRESA'),
  ('ZENTA_VEN.PESO_BRUTO_PRODUTO')
ON CONFLICT (name) DO NOTHING;
