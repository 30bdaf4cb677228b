// Stored units of the session and the catalogues: company, NLS, error texts, accounting
// inconsistencies, layout usage, scale ports, gross weight of products.
#include "erp_fixture.h"

#include "erp/units/mensagem_erro.h"
#include "platform/db/credentials.h"
#include "platform/db/session.h"

using namespace erp_test;

TEST(PkgZenta, CompanyOfTheSessionAndPermissions) {
  TestPlant plant(true);   // user DEMO: companies 1 (default) and 2
  auto& c = plant.connection();
  auto tendal = db::Session::trusted(plant.path(), "TENDAL");
  auto& t = tendal->connection();
  const QString empresa = "select ZENTA.PKG_ZENTA.Get_Empresa EMPRESA from dual";
  EXPECT_EQ(integer(c, empresa), 1);
  c.execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
  EXPECT_EQ(integer(c, empresa), 2);
  EXPECT_EQ(integer(t, empresa), 1);   // each session keeps its own
  EXPECT_TRUE(errorOf([&] { c.execute("BEGIN ZENTA.PKG_ZENTA.SET_EMPRESA(:empresa); END;", {{"empresa", QVariant()}}); })
                  .contains("ORA-20001"));
  EXPECT_EQ(integer(c, empresa), 2);

  const QString permissao = "SELECT ZENTA.PERMISSAO_EMPRESA(:e) FROM DUAL";
  EXPECT_EQ(integer(c, permissao, {{"e", 1}}), 1);
  EXPECT_EQ(integer(c, permissao, {{"e", 2}}), 1);
  EXPECT_EQ(integer(c, permissao, {{"e", 3}}), 0);
  EXPECT_EQ(integer(t, permissao, {{"e", 1}}), 1);
  EXPECT_EQ(integer(t, permissao, {{"e", 2}}), 0);
  EXPECT_EQ(integer(t, permissao, {{"e", QVariant()}}), 0);
}

TEST(PkgZenta, WithoutUserCompaniesTheLowestActiveCompanyIsTheDefault) {
  TestPlant plant;   // user SYSTEM, schema only
  auto& c = plant.connection();
  EXPECT_TRUE(db::isNull(value(c, "select ZENTA.PKG_ZENTA.Get_Empresa EMPRESA from dual")));
  c.execute("INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ATIVA) VALUES (3, 'C', 0), (5, 'E', 1), (8, 'H', 1)");
  EXPECT_EQ(integer(c, "select ZENTA.PKG_ZENTA.Get_Empresa EMPRESA from dual"), 5);
  EXPECT_EQ(integer(c, "SELECT ZENTA.PERMISSAO_EMPRESA(5) FROM DUAL"), 0);
}

TEST(PkgZenta, NlsParametersFollowTheConfiguration) {
  TestPlant plant(true);
  auto& c = plant.connection();
  c.execute("BEGIN ZENTA.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(c.packageVariable("ZENTA.PKG_ZENTA.V_NLS_DATE_FORMAT").toString(), "DD/MM/YYYY");
  EXPECT_EQ(c.packageVariable("ZENTA.PKG_ZENTA.V_NLS_NUMERIC_CHARACTERS").toString(), ",.");
  EXPECT_EQ(c.packageVariable("ZENTA.PKG_ZENTA.V_NLS_LANGUAGE").toString(), "BRAZILIAN PORTUGUESE");
  c.execute("UPDATE ZENTA.CONFIG_ZENTA SET NLS_NUMERIC_CHARACTERS = '.,', NLS_LANGUAGE = 'AMERICAN'");
  c.execute("BEGIN ZENTA.SET_NLS_PARAMETERS; END;");
  EXPECT_EQ(c.packageVariable("ZENTA.PKG_ZENTA.V_NLS_NUMERIC_CHARACTERS").toString(), ".,");
  EXPECT_EQ(c.packageVariable("ZENTA.PKG_ZENTA.V_NLS_LANGUAGE").toString(), "AMERICAN");
  c.execute("UPDATE ZENTA.CONFIG_ZENTA SET NLS_NUMERIC_CHARACTERS = ',,'");
  EXPECT_TRUE(errorOf([&] { c.execute("BEGIN ZENTA.SET_NLS_PARAMETERS; END;"); }).contains("ORA-20003"));
  EXPECT_EQ(c.packageVariable("ZENTA.PKG_ZENTA.V_NLS_NUMERIC_CHARACTERS").toString(), ".,");
}

TEST(PkgZenta, RolesAreEnabledOnlyWithTheirPasswordThroughSetRole) {
  TestPlant plant(true);
  auto& c = plant.connection();
  c.execute("INSERT INTO SYS_ROLES (ROLE, PASSWORD_HASH) VALUES ('ZENTA_USER', :h)", {{"h", db::hashPassword("Seg redo")}});
  c.execute("SET ROLE zenta_user IDENTIFIED BY \"Seg redo\"");
  c.execute("INSERT INTO SYS_ROLES (ROLE, PASSWORD_HASH) VALUES ('SIMPLES', :h)", {{"h", db::hashPassword("Abc123")}});
  c.execute("SET ROLE SIMPLES IDENTIFIED BY Abc123;");
  for (const char* errado : {"SET ROLE ZENTA_USER IDENTIFIED BY \"seg redo\"", "SET ROLE OUTRO IDENTIFIED BY \"Seg redo\""}) {
    const QString erro = errorOf([&] { c.execute(errado); });
    EXPECT_TRUE(erro.contains("ORA-01979")) << erro.toStdString();
    EXPECT_FALSE(erro.contains("redo", Qt::CaseInsensitive)) << "the password is never repeated";
  }
  EXPECT_FALSE(errorOf([&] { c.execute("SET ROLE ZENTA_USER IDENTIFIED BY \"Seg\" redo"); }).contains("redo"));
}

// The operator texts of database errors.
TEST(MensagemErro, TranslatesDatabaseErrorsAndPassesApplicationTexts) {
  const struct {
    const char* erro;
    const char* operador;
  } cases[] = {
      {"UNIQUE constraint failed: ZENTA_PCP__LOTE_ENTRADA.NUMERO_CAIXA",
       "Registro já cadastrado! Já existe um registro em ZENTA_PCP.LOTE_ENTRADA com o mesmo valor de NUMERO_CAIXA."},
      {"UNIQUE constraint failed: ZENTA_VEN__PRODUTO_EAN.CODIGO_EMPRESA, ZENTA_VEN__PRODUTO_EAN.PADRAO",
       "Registro já cadastrado! Já existe um registro em ZENTA_VEN.PRODUTO_EAN com o mesmo valor de CODIGO_EMPRESA, PADRAO."},
      {"NOT NULL constraint failed: ZENTA_FIS__EMPRESA.RAZAO_SOCIAL",
       "Campo obrigatório não informado: RAZAO_SOCIAL (ZENTA_FIS.EMPRESA)."},
      {"FOREIGN KEY constraint failed",
       "Operação não permitida: o registro está relacionado a outro cadastro (registro relacionado inexistente ou "
       "registros dependentes)."},
      {"CHECK constraint failed: ID_CONFIG = 1", "Valor inválido: a regra de validação ID_CONFIG = 1 do cadastro não foi atendida."},
      {"database is locked",
       "O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente novamente."},
      {"ORA-00054: resource busy and acquire with NOWAIT specified",
       "O banco de dados está ocupado por outra operação. Aguarde alguns instantes e tente novamente."},
      {"ORA-00001: unique constraint (ZENTA_PCP.PK_LOTE_ENTRADA) violated",
       "Registro já cadastrado! A regra de unicidade ZENTA_PCP.PK_LOTE_ENTRADA não permite valores repetidos."},
      {"ORA-01400: cannot insert NULL into (\"ZENTA_PCP\".\"LOTE_ENTRADA\".\"PESO\")",
       "Campo obrigatório não informado: PESO (ZENTA_PCP.LOTE_ENTRADA)."},
      {"ORA-02292: integrity constraint (ZENTA_PCP.FK_ITEM) violated - child record found",
       "O registro não pode ser excluído ou alterado: existem registros que dependem dele."},
      {"ORA-20042: A Etiqueta 000000001007 já passou pelo Estorno!\nORA-06512: at \"ZENTA_PCP.PKG_LOTE_ENTRADA\", line 12",
       "A Etiqueta 000000001007 já passou pelo Estorno!"},
      {"ORA-20900: CTB_ONLINE - Foram encontradas 2 inconsistência(s) na contabilização on-line.",
       "CTB_ONLINE - Foram encontradas 2 inconsistência(s) na contabilização on-line."},
      {"database or disk is full", "Não há espaço para gravar no banco de dados. Informe o suporte técnico."},
      {"attempt to write a readonly database",
       "O banco de dados está disponível somente para leitura. Informe o suporte técnico."},
      {"no such table: ZENTA_PCP__NADA",
       "Não foi possível concluir a operação no banco de dados. Informe o suporte técnico (use \"Copiar informações "
       "técnicas\" para enviar os detalhes)."},
      {"ORA-00904: \"X\": invalid identifier",
       "Não foi possível concluir a operação no banco de dados. Informe o suporte técnico (use \"Copiar informações "
       "técnicas\" para enviar os detalhes)."},
      {"Sequence ZENTA_PCP.SQ_NUMERO_CAIXAS não existe!", "Sequence ZENTA_PCP.SQ_NUMERO_CAIXAS não existe!"},
      {"  Senha e usuário não combinam ! ", "Senha e usuário não combinam !"},
      {"", ""},
  };
  for (const auto& k : cases)
    EXPECT_EQ(erp::mensagemErroOperador(QString::fromUtf8(k.erro)).toStdString(), std::string(k.operador)) << k.erro;
}

TEST(MensagemErro, TranslatesTheErrorsThePlantRaises) {
  TestPlant plant(true);
  auto& c = plant.connection();
  const auto traduz = [&](const QString& erro) {
    return text(c, "select zenta.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", erro}}).toStdString();
  };
  const QString duplicado = errorOf([&] {
    c.execute("INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Outra')");
  });
  EXPECT_EQ(traduz(duplicado),
            "Registro já cadastrado! Já existe um registro em ZENTA_FIS.EMPRESA com o mesmo valor de CODIGO_EMPRESA.");
  const QString obrigatorio = errorOf([&] { c.execute("INSERT INTO ZENTA_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (9)"); });
  EXPECT_EQ(traduz(obrigatorio), "Campo obrigatório não informado: RAZAO_SOCIAL (ZENTA_FIS.EMPRESA).");
  const QString dependente = errorOf([&] { c.execute("DELETE ZENTA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 1"); });
  EXPECT_EQ(traduz(dependente).rfind("Operação não permitida: o registro está relacionado", 0), 0u) << traduz(dependente);
  const QString unidade = errorOf([&] {
    c.execute("BEGIN zenta_pcp.pkg_lote_entrada.estorna_lote_entrada(:id, NULL); END;", {{"id", 555}});
  });
  EXPECT_EQ(traduz(unidade), "Etiqueta (lote de entrada 555) não encontrada!");
  EXPECT_TRUE(db::isNull(value(c, "select zenta.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", QVariant()}})));
}

TEST(InconsistenciaContabil, PendingItemsSurviveTheFailedTransactionAndAreListedOnce) {
  TestPlant plant(true);
  auto& c = plant.connection();
  auto outra = db::Session::trusted(plant.path(), "DEMO");
  const QString pkg = "ZENTA_FIS.PKG_INCONSISTENCIA_CONTABIL.";
  // An accounting routine finds two problems inside a transaction that then fails.
  c.begin();
  c.execute("BEGIN " + pkg + "registra_inconsistencia(1, SYSDATE, 'NF 123', 'NFE', '123', 'Conta contábil não parametrizada');"
            " " + pkg + "registra_inconsistencia(1, SYSDATE, 'NF 124', 'NFE', '124', 'Centro de custo inativo'); END;");
  const QString erro = errorOf([&] { c.execute("BEGIN " + pkg + "verifica_inconsistencia; END;"); });
  c.rollback();
  EXPECT_TRUE(erro.contains("CTB_ONLINE")) << erro.toStdString();

  c.execute("BEGIN  " + pkg + "grava_inconsistencia;END;");
  c.execute("BEGIN  " + pkg + "grava_inconsistencia;END;");   // nothing twice
  const db::Rows lista = c.select("SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
                                  "SUBSTR(DESCRICAO_ERRO, 1, 250) DESCRICAO FROM zenta_fis.inconsistencia_contabilizacao "
                                  "ORDER BY DATA, ESPECIE, DOCUMENTO");
  ASSERT_EQ(lista.rows.size(), 2u);
  EXPECT_EQ(db::toText(lista.rows[0][2]), "NF 123");
  EXPECT_EQ(db::toDateTime(lista.rows[0][1]), TestPlant::defaultClock());
  EXPECT_EQ(db::toText(lista.rows[1][5]), "Centro de custo inativo");
  EXPECT_EQ(integer(outra->connection(), "SELECT COUNT(*) FROM ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);

  c.execute("BEGIN  " + pkg + "zera_inconsistencia;  DELETE ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
  c.execute("BEGIN " + pkg + "verifica_inconsistencia; END;");   // nothing pending any more
  c.execute("BEGIN  " + pkg + "grava_inconsistencia;END;");
  EXPECT_EQ(integer(c, "SELECT COUNT(*) FROM ZENTA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
}

TEST(Cadastros, LayoutUsageIsStamped) {
  TestPlant plant(true);
  auto& c = plant.connection();
  const QString bloco = " begin \n   zenta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ";
  c.execute(bloco, {{"id_layout_exp", 2.0}});
  EXPECT_EQ(db::toDateTime(value(c, "SELECT DATA_ULTIMA_UTILIZACAO FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2")),
            TestPlant::defaultClock());
  EXPECT_TRUE(db::isNull(value(c, "SELECT DATA_ULTIMA_UTILIZACAO FROM ZENTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1")));
  c.execute(bloco, {{"id_layout_exp", 4711.0}});   // unknown layouts change nothing and never fail
  c.execute(bloco, {{"id_layout_exp", QVariant()}});
}

TEST(Cadastros, DetectedSerialPortIsStoredForTheScale) {
  TestPlant plant(true);
  auto& c = plant.connection();
  const QString bloco = "BEGIN zenta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, "
                        ":p_porta); END;";
  c.execute(bloco, {{"p_id_parametro_balanca_item", 1.0}, {"p_porta", " com4 "}});
  EXPECT_EQ(text(c, "SELECT PORTA FROM ZENTA_PCP.PARAMETRO_BALANCA_ITEM WHERE ID_PARAMETRO_BALANCA_ITEM = 1"), "COM4");
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"p_id_parametro_balanca_item", 77.0}, {"p_porta", "COM2"}}); })
                  .contains("ORA-20021"));
  EXPECT_TRUE(errorOf([&] { c.execute(bloco, {{"p_id_parametro_balanca_item", 1.0}, {"p_porta", "  "}}); })
                  .contains("ORA-20020"));
  EXPECT_EQ(text(c, "SELECT PORTA FROM ZENTA_PCP.PARAMETRO_BALANCA_ITEM WHERE ID_PARAMETRO_BALANCA_ITEM = 1"), "COM4");
}

TEST(Cadastros, GrossWeightOfAProductsPacking) {
  TestPlant plant(true);
  auto& c = plant.connection();
  // Product 1001 (key 1): box 0.800, collective 0.150 per box, 0.050 per piece, 4 pieces a box.
  // Product 5001 (key 11): plastic box 1.200, 0.002 per piece, 36 pieces.
  const struct {
    QVariant seq, liquido, pecas, volumes, taraItem;
    QVariant bruto;
  } cases[] = {
      {1, 0, 4, 1, 0, 1.15},   {1, 0, QVariant(), 1, 0, 1.15}, {1, 0, 0, 1, 0, 1.15},  {1, 0, 6, 1, 0.3, 0.75},
      {1, 20, 4, 1, 0, 21.15}, {1, 0, 4, 2, 0, 2.1},           {1, 0, 4, QVariant(), QVariant(), 1.15},
      {11, 0, 36, 1, 0, 1.272}, {999, 0, 4, 1, 0, QVariant()}, {QVariant(), 0, 4, 1, 0, QVariant()},
  };
  for (const auto& k : cases) {
    const QVariant v = value(c, "SELECT zenta_ven.peso_bruto_produto(:seq, :liq, :pecas, :vol, :tara) P FROM DUAL",
                             {{"seq", k.seq}, {"liq", k.liquido}, {"pecas", k.pecas}, {"vol", k.volumes}, {"tara", k.taraItem}});
    if (k.bruto.isNull())
      EXPECT_TRUE(db::isNull(v)) << k.seq.toString().toStdString();
    else
      EXPECT_DOUBLE_EQ(db::toFloat(v), k.bruto.toDouble()) << k.seq.toString().toStdString() << " " << k.pecas.toString().toStdString();
  }
  // As the station's tare query calls it: total tare, and the packaging tare with an item tare.
  EXPECT_DOUBLE_EQ(db::toFloat(value(c, "SELECT zenta_ven.peso_bruto_produto(P.SEQUENCIAL_PRODUTO, 0, :p_qtd_pc, 1, 0) "
                                        "TARA_TOTAL FROM ZENTA_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :codigo_produto",
                                     {{"p_qtd_pc", 4}, {"codigo_produto", "1001"}})),
                   1.15);
}
