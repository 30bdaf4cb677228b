-- Reversals and second copies of the demo plant.
--
-- DEMO may reverse any label of company 1, identifying it by the reader or by typing it; the last
-- label stays reversible for 60 seconds and is reversed with reason 1. Two second copies are
-- allowed per label; DEMO may confirm second copies and reprints of the last label.
UPDATE ZENTA_PCP.PARAMETRO_USUARIO_ESTORNO SET TIPO_PERMISSAO_ESTORNO = 'T', FORMA_LEITURA = 'A'
 WHERE USUARIO = 'DEMO';
UPDATE ZENTA_PCP.PARAMETROS SET ID_MOTIVO_ESTORNO = 1, LIMITE_TEMPO_ESTORNO_ETIQUETA = 60, QUANTIDADE_SEGUNDA_VIA = 2;
UPDATE ZENTA_RH.FUNCIONARIO SET PERMITE_IMPRESSAO_2_VIA = 1, PERMITE_REIMPRESSAO_ETIQUETAS = 1 WHERE USERNAME = 'DEMO';

-- Reasons offered by the lookups (F3) of the detail form.
INSERT INTO ZENTA_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (71, 'Produto fora de especificação');
INSERT INTO ZENTA_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (72, 'Pesagem em duplicidade');
INSERT INTO ZENTA_PCP.MOTIVO_SEGUNDA_VIA (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (71, 'Falha da impressora');
INSERT INTO ZENTA_PCP.MOTIVO_SEGUNDA_VIA (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (72, 'Etiqueta descolada na câmara');
