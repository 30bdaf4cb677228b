-- Schema ZENTA_PEC: slaughter (lots, slaughter records, destinations) and deboning weighings.

-- Livestock parameters of a company.
CREATE TABLE ZENTA_PEC.PARAMETROS (
  CODIGO_EMPRESA NUMBER(5) NOT NULL,
  HABILITADO_UE NUMBER(1) DEFAULT 0,           -- plant qualified for the European Union
  PRIMARY KEY (CODIGO_EMPRESA)
);

-- Slaughter lots; SEQUENCIA is the number the operators type for a lot.
CREATE TABLE ZENTA_PEC.LOTE_ABATE (
  ID_LOTE_ABATE NUMBER(15) NOT NULL,
  CODIGO_EMPRESA NUMBER(5),
  NUMERO_LOTE NUMBER(10) NOT NULL,
  SEQUENCIA NUMBER(10) NOT NULL,
  DATA_ABATE DATE,
  QUANTIDADE_ANIMAIS NUMBER(7),
  PRIMARY KEY (ID_LOTE_ABATE)
);

-- Destinations of the slaughtered meat (markets), reached from a sales order.
CREATE TABLE ZENTA_PEC.DESTINO_ABATE (
  ID_DESTINO_ABATE NUMBER(10) NOT NULL,
  DESCRICAO VARCHAR2(60) NOT NULL,
  MERCADO_INTERNO NUMBER(1) DEFAULT 0,         -- 1 = domestic market
  TIPO_DESTINO CHAR(1),                        -- 'D' default destination of its market
  UTILIZA_CONTROLE_PECA NUMBER(1) DEFAULT 0,   -- piece traceability of production orders
  DATA_PRODUCAO_DATA_ABATE NUMBER(1) DEFAULT 0,  -- production date = slaughter date
  LOTE_ABATE_TESTEIRA NUMBER(1) DEFAULT 0,     -- box labels carry slaughter lots
  EXIGE_ETIQUETA_INTERNA NUMBER(1) DEFAULT 0,  -- boxes need their internal labels read
  PRIMARY KEY (ID_DESTINO_ABATE)
);

-- Carcass classifications a destination accepts.
CREATE TABLE ZENTA_PEC.DESTINO_ABATE_CLASSIFICACAO (
  ID_DESTINO_ABATE NUMBER(10) NOT NULL,
  CLASSIFICACAO VARCHAR2(10) NOT NULL,
  PRIMARY KEY (ID_DESTINO_ABATE, CLASSIFICACAO)
);

-- One record per slaughtered carcass; the first 4 characters of a badge identify it within a
-- slaughter day and company.
CREATE TABLE ZENTA_PEC.REGISTRO_ABATE (
  ID_REGISTRO_ABATE NUMBER(15) NOT NULL,
  CODIGO_EMPRESA NUMBER(5) NOT NULL,
  DATA_ABATE DATE NOT NULL,
  CRACHA VARCHAR2(10) NOT NULL,
  ID_LOTE_ABATE NUMBER(15),
  ID_LINHA_PRODUCAO NUMBER(10),                -- line that received the carcass
  CLASSIFICACAO VARCHAR2(10),
  PESO NUMBER(15,3),
  IMPRIMIU NUMBER(1) DEFAULT 0,                -- its final classification label was printed
  SEGUNDA_VIA NUMBER(1) DEFAULT 0,
  USUARIO_SEGUNDA_VIA VARCHAR2(30),
  PRIMARY KEY (ID_REGISTRO_ABATE)
);

-- Deboning weighings (raw material entering a production order).
CREATE TABLE ZENTA_PEC.PESAGEM_DESOSSA (
  ID_PESAGEM_DESOSSA NUMBER(15) NOT NULL,
  CODIGO_EMPRESA NUMBER(5),
  ID_ORDEM_PRODUCAO NUMBER(15),
  ID_LINHA_PRODUCAO NUMBER(10),
  SEQUENCIAL_PRODUTO NUMBER(10),               -- product (piece) weighed
  ID_LOTE_ABATE NUMBER(15),
  QUANTIDADE_CABECA NUMBER(7,2),               -- heads (carcasses) the weighing stands for
  PESO NUMBER(15,3),
  DATA_PESAGEM DATE,
  ID_LOTE_ENTRADA NUMBER(15),                  -- box produced by an automatic process weighing
  PESAGEM_GERADA_PROCESSO_AUTOM NUMBER(1) DEFAULT 0,
  PRIMARY KEY (ID_PESAGEM_DESOSSA)
);

-- Raw-material returns booked against a production order.
CREATE TABLE ZENTA_PEC.ENTRADA_DESOSSA_RETORNO (
  ID_ENTRADA_DESOSSA_RETORNO NUMBER(15) NOT NULL,
  ID_ORDEM_PRODUCAO NUMBER(15) NOT NULL,
  ID_LOTE_ENTRADA NUMBER(15),
  PESO_RETORNO NUMBER(15,3),
  DATA DATE,
  PRIMARY KEY (ID_ENTRADA_DESOSSA_RETORNO)
);
