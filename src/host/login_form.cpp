#include "host/login_form.h"

#include "host/error_form.h"
#include "host/library.h"
#include "host/session_services.h"
#include "host/standard_message.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "weighing/carregar_parametrizacao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace host {

// ---- character case and the credential test

QValidator::State CaixaValidator::validate(QString& input, int&) const {
  input = caixa_ == Maiuscula ? input.toUpper() : input.toLower();
  return Acceptable;
}

bool conectaTeste(db::Database& teste, QStringList parametros, const QString& senha) {
  teste.close();
  // A password the list may carry already is never the one tested.
  parametros.erase(std::remove_if(parametros.begin(), parametros.end(),
                                  [](const QString& linha) {
                                    return linha.section(QLatin1Char('='), 0, 0).trimmed().compare(
                                               QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0;
                                  }),
                   parametros.end());
  teste.setParams(parametros);
  teste.setParam(QStringLiteral("PASSWORD"), senha);
  try {
    teste.open();
  } catch (...) {
    // Whatever failed, the answer is the same: not connected.
  }
  // The connection is made (or not); the password is not kept.
  teste.setParams(parametros);
  return teste.connected();
}

// ---- TCF_Login

TCF_Login::TCF_Login(const QString& nomeBancoTeste, QWidget* parent) : ui::TFilter5(parent) {
  setObjectName(QStringLiteral("TCF_Login"));
  setWindowTitle(QStringLiteral("Login"));
  Database_Login = std::make_unique<db::Database>(nomeBancoTeste, QStringLiteral("Data_Base"));

  // The tool-bar buttons run the form's own OK and Cancel: OK closes only when it succeeds.
  disconnect(SpeedButton2, &QToolButton::clicked, this, nullptr);
  disconnect(SpeedButton1, &QToolButton::clicked, this, nullptr);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { guarded([this] { OK(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { Cancel(); }); });

  Ok1 = new QAction(QStringLiteral("&Ok"), this);
  Ok1->setObjectName(QStringLiteral("Ok1"));
  connect(Ok1, &QAction::triggered, this, [this] { guarded([this] { OK(); }); });
  Cancel1 = new QAction(QStringLiteral("&Cancel"), this);
  Cancel1->setObjectName(QStringLiteral("Cancel1"));
  connect(Cancel1, &QAction::triggered, this, [this] { guarded([this] { Cancel(); }); });
  addAction(Ok1);
  addAction(Cancel1);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  Label3 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  clientLayout()->addWidget(Label3);

  auto* area = new QWidget(this);
  campos_ = new QGridLayout(area);
  campos_->setContentsMargins(0, 4, 0, 0);
  clientLayout()->addWidget(area);

  Label1 = new QLabel(QStringLiteral("Usuário"), area);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(area);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Label1->setBuddy(Edit1);
  Label2 = new QLabel(QStringLiteral("Senha"), area);
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit2 = new QLineEdit(area);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setEchoMode(QLineEdit::Password);
  Edit2->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  Edit2->setValidator(new CaixaValidator(CaixaValidator::Minuscula, Edit2));
  Label2->setBuddy(Edit2);
  campos_->addWidget(Label1, 0, 0);
  campos_->addWidget(Edit1, 0, 1);
  campos_->addWidget(Label2, 1, 0);
  campos_->addWidget(Edit2, 1, 1);
}

TCF_Login::~TCF_Login() = default;

bool TCF_Login::testaSenha(const QString& usuario, const QString& senha) {
  return conectaTeste(*Database_Login, {QStringLiteral("USERNAME=") + usuario}, senha);
}

void TCF_Login::Cancel() {
  Database_Login->close();
  fecha(QDialog::Rejected);
}

void TCF_Login::fecha(int resultado) {
  resultadoFechamento_ = resultado;
  fechando_ = true;
  // close() honours delete-on-close for a login shown modelessly; reject() below ends it.
  close();
  if (isVisible()) QDialog::done(resultado);
  fechando_ = false;
}

void TCF_Login::reject() {
  if (fechando_) {
    QDialog::done(resultadoFechamento_);
    return;
  }
  // Esc or the window's close button: Cancel.
  guarded([this] { Cancel(); });
}

bool TCF_Login::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this && isVisible()) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (ui::isEnterKey(event)) {
      Ok1->trigger();
      return true;
    }
    if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
      Cancel1->trigger();
      return true;
    }
  }
  return ui::TFilter5::eventFilter(watched, event);
}

// ---- the library-wide reference

namespace {
QPointer<TF_ImpressaoEtiquetasLogin>& referencia() {
  static QPointer<TF_ImpressaoEtiquetasLogin> ref;
  return ref;
}

const QString kTag = QStringLiteral("/*PRG# 4901*/");

QString texto(const db::Query& q, const char* coluna) { return q.fieldByName(QLatin1String(coluna)).asString(); }
}  // namespace

TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin() { return referencia().data(); }

void registraLoginEstacao() {
  setLoginFactory([]() -> QDialog* { return new TF_ImpressaoEtiquetasLogin(); });
}

// ---- SQL

QStringList TF_ImpressaoEtiquetasLogin::sqlLinha() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.TIPO_PROCESSO,"),
      QStringLiteral("       L.CODIGO_ALMOXARIFADO_PRODUCAO, L.CODIGO_FABRICA, L.DESATIVAR_CONTROLE_PC_PRODUZ,"),
      QStringLiteral("       L.PERMITE_SELECIONAR_OP, L.LOTE_ABATE_ETIQUETA_OP_DESTINO, L.INFORMAR_QTDE_PECAS,"),
      QStringLiteral("       L.POSSUI_ETAPAS_PRODUCAO, L.LOCALIZA_OP_SAID_PROD_CODBARRA, L.IDENTIFICA_PRODUTO_PRODUZIR,"),
      QStringLiteral("       L.PERMITE_ALT_DT_IMPRES_SD_PRD, L.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, L.UTILIZA_ESTEIRA_AUTOMATIZADA,"),
      QStringLiteral("       L.OBRIGA_ORDEM_RECEBIMENTO_OP, L.UTILIZA_PRE_ETQ_QUANTIDADE,"),
      QStringLiteral("       NVL(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) PRE_ETIQUETA_SAIDA_PRODUCAO,"),
      QStringLiteral("       L.FORNECEDOR_ESTEIRA_AUTOMAT,"),
      QStringLiteral("       NVL(L.PRE_ETIQUETA_IDALFANUMERICO, 0) PRE_ETIQUETA_IDALFANUMERICO"),
      QStringLiteral("  FROM ZENTA_PCP.LINHA_PRODUCAO L"),
      QStringLiteral("  JOIN ZENTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
      QStringLiteral("  JOIN ZENTA_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
      QStringLiteral(" WHERE L.ATIVA = 1"),
      QStringLiteral("   AND ZENTA.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 1"),
      QStringLiteral("   AND U.USUARIO = TRIM(USER)"),
      QStringLiteral("   AND L.CODIGO_EMPRESA = :codigo_empresa"),
      QStringLiteral("   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM ZENTA.CLAUSULA_IN C WHERE C.CHAVE = 0)"),
      QStringLiteral(" ORDER BY L.DESCRICAO"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlLinhaPadrao() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" L.ID_LINHA_PRODUCAO, L.TIPO_PROCESSO"),
      QStringLiteral("  FROM ZENTA_PCP.LINHA_PRODUCAO L"),
      QStringLiteral("  JOIN ZENTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
      QStringLiteral("  JOIN ZENTA_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
      QStringLiteral(" WHERE ZENTA.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 1"),
      QStringLiteral("   AND U.USUARIO = TRIM(USER)"),
      QStringLiteral("   AND L.CODIGO_EMPRESA = :codigo_empresa"),
      QStringLiteral("   AND L.TIPO_PROCESSO IN (SELECT C.CARACTER FROM ZENTA.CLAUSULA_IN C WHERE C.CHAVE = 0)"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlProcesso() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" LPP.ID_LINHA_PRODUCAO_PROCESSO, LPP.ID_LINHA_PRODUCAO, LPP.ID_PROCESSO,"),
      QStringLiteral("       SUBSTR(P.DESCRICAO, 1, 30) DESCRICAO_PROCESSO, LPP.SEQUENCIA,"),
      QStringLiteral("       LPP.PESAGEM_ENTRADA, DECODE(LPP.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESCRICAO_ENTRADA,"),
      QStringLiteral("       LPP.PESAGEM_SAIDA, DECODE(LPP.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESCRICAO_SAIDA,"),
      QStringLiteral("       LPP.AGRUPAR, LPP.IMPRIMIR_ETIQUETA, LPP.CODIGO_ALMOXARIFADO"),
      QStringLiteral("  FROM ZENTA_PCP.PROCESSO P"),
      QStringLiteral("  JOIN ZENTA_PCP.LINHA_PRODUCAO_PROCESSO LPP ON LPP.ID_PROCESSO = P.ID_PROCESSO"),
      QStringLiteral(" WHERE LPP.ID_LINHA_PRODUCAO = :id_linha_producao"),
      QStringLiteral("   AND LPP.PESAGEM_SAIDA = 'M'"),
      QStringLiteral(" ORDER BY LPP.SEQUENCIA"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlDireitosUsuarioEstorno() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" PUE.CODIGO_EMPRESA, PUE.TIPO_PERMISSAO_ESTORNO, PUE.FORMA_LEITURA, PUE.USUARIO"),
      QStringLiteral("  FROM ZENTA_PCP.PARAMETRO_USUARIO_ESTORNO PUE"),
      QStringLiteral(" WHERE PUE.CODIGO_EMPRESA = :codigo_empresa"),
      QStringLiteral("   AND UPPER(PUE.USUARIO) = UPPER(USER)"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlDireitosEtiqueta() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" F.IMPRIMIR_ETIQUETA_DESOSSA, F.IMPRIMIR_ETIQUETA_MIUDOS,"),
      QStringLiteral("       F.IMPRIMIR_ETIQUETA_TENDAL, F.IMPRIMIR_ETIQUETA_EMBUTIDOS, F.IMPRIMIR_ETIQ_INDUSTRIALIZADO"),
      QStringLiteral("  FROM ZENTA_RH.FUNCIONARIO F"),
      QStringLiteral(" WHERE F.USERNAME = USER"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlOrdemEmAndamento() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" COUNT(*) QUANTIDADE"),
      QStringLiteral("  FROM ZENTA_PCP.TABELA_PCP T"),
      QStringLiteral(" WHERE T.ID_LINHA_PRODUCAO = :id_linha_producao"),
      QStringLiteral("   AND T.DATA_ENCERRAMENTO IS NULL"),
      QStringLiteral("   AND EXISTS (SELECT 1 FROM ZENTA_PCP.HISTORICO_HORAS_TABELA_PCP H"),
      QStringLiteral("                WHERE H.ID_TABELA_PCP = T.ID_TABELA_PCP"),
      QStringLiteral("                  AND H.SITUACAO IN ('A', 'S')"),
      QStringLiteral("                  AND H.DATA_FIM IS NULL)"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlProducaoPorLocal() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" NVL(P.PRODUCAO_POR_LOCAL, 0) PRODUCAO_POR_LOCAL"),
      QStringLiteral("  FROM ZENTA_PCP.PARAMETROS P"),
      QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlLocalProducaoUsuario() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" LP.ID_LOCAL_PRODUCAO"),
      QStringLiteral("  FROM ZENTA_PCP.LOCAL_PRODUCAO LP"),
      QStringLiteral("  JOIN ZENTA_PCP.LOCAL_PRODUCAO_USUARIO LPU ON LPU.ID_LOCAL_PRODUCAO = LP.ID_LOCAL_PRODUCAO"),
      QStringLiteral("  JOIN ZENTA_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = LP.CODIGO_EMPRESA"),
      QStringLiteral(" WHERE UPPER(LPU.USUARIO) = UPPER(USER)"),
      QStringLiteral("   AND P.CODIGO_EMPRESA = :codigo_empresa"),
      QStringLiteral(" ORDER BY LP.ID_LOCAL_PRODUCAO"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::sqlCodigoUsuario() {
  return {
      QStringLiteral("SELECT ") + kTag + QStringLiteral(" USER_ID FROM ALL_USERS"),
      QStringLiteral(" WHERE USERNAME = UPPER(TRIM(:username))"),
  };
}

QStringList TF_ImpressaoEtiquetasLogin::blocoPortaImpressora() {
  return {
      QStringLiteral("BEGIN"),
      QStringLiteral("  UPDATE ") + kTag + QStringLiteral(" ZENTA_PCP.PARAMETRO_BALANCA"),
      QStringLiteral("     SET PORTA_IMPRESSORA_1 = :porta_impressora"),
      QStringLiteral("   WHERE ID_PARAMETRO_BALANCA = :id_parametro_balanca;"),
      QStringLiteral("END;"),
  };
}

QString TF_ImpressaoEtiquetasLogin::mensagemSemOrdem(const QString& idLinha, const QString& descricao) {
  return QStringLiteral("Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa  para a linha ") + idLinha +
         QStringLiteral(" - ") + descricao + QStringLiteral(" !");
}

QString TF_ImpressaoEtiquetasLogin::mensagemSemLocal(const QString& usuario) {
  return QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + usuario + QStringLiteral(".") +
         QStringLiteral("\r") + QStringLiteral(" Informe o Local de Produção nos Parâmetros para continuar !");
}

QStringList TF_ImpressaoEtiquetasLogin::portasImpressora() {
  return {QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"),
          QStringLiteral("LPT1"),  QStringLiteral("LPT2"),    QStringLiteral("LPT3"),
          QStringLiteral("COM1"),  QStringLiteral("COM2"),    QStringLiteral("COM3")};
}

// ---- TF_ImpressaoEtiquetasLogin

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* parent)
    : TCF_Login(QStringLiteral("Database_Login_Etiqueta"), parent) {
  setObjectName(QStringLiteral("TF_ImpressaoEtiquetasLogin"));
  SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
  SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));
  Edit1->setReadOnly(true);
  Edit1->setFocusPolicy(Qt::NoFocus);

  QWidget* area = Edit1->parentWidget();
  Label4 = new QLabel(QStringLiteral("Linha"), area);
  Label4->setObjectName(QStringLiteral("Label4"));
  DBLookupComboBox2 = new QComboBox(area);
  DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
  Label4->setBuddy(DBLookupComboBox2);
  Label5 = new QLabel(QStringLiteral("Processo"), area);
  Label5->setObjectName(QStringLiteral("Label5"));
  cmbProcessos = new QComboBox(area);
  cmbProcessos->setObjectName(QStringLiteral("cmbProcessos"));
  Label5->setBuddy(cmbProcessos);
  campos()->addWidget(Label4, 2, 0);
  campos()->addWidget(DBLookupComboBox2, 2, 1);
  campos()->addWidget(Label5, 3, 0);
  campos()->addWidget(cmbProcessos, 3, 1);

  GroupBox1 = new QGroupBox(QStringLiteral("Porta Impressora"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* grupo = new QVBoxLayout(GroupBox1);
  ComboBox1 = new QComboBox(GroupBox1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // A choice among the ports, not free text: the port names a device or file the labels are
  // written to. A port stored for the workstation that is not in the list is offered as well.
  ComboBox1->setEditable(false);
  ComboBox1->addItems(portasImpressora());
  grupo->addWidget(ComboBox1);
  clientLayout()->addWidget(GroupBox1);
  setTabOrder(Edit2, DBLookupComboBox2);
  setTabOrder(DBLookupComboBox2, cmbProcessos);
  setTabOrder(cmbProcessos, ComboBox1);

  Q_Linha = std::make_unique<db::Query>(dataBase());
  Q_Linha->setSql(sqlLinha());
  Q_Processo = std::make_unique<db::Query>(dataBase());
  Q_Processo->setSql(sqlProcesso());
  Q_DireitosUsuarioEstorno = std::make_unique<db::Query>(dataBase());
  Q_DireitosUsuarioEstorno->setSql(sqlDireitosUsuarioEstorno());
  Q_DireitosEtiqueta = std::make_unique<db::Query>(dataBase());
  Q_DireitosEtiqueta->setSql(sqlDireitosEtiqueta());
  Q_LinhaPadrao = std::make_unique<db::Query>(dataBase());
  Q_LinhaPadrao->setSql(sqlLinhaPadrao());

  connect(DBLookupComboBox2, &QComboBox::activated, this, [this](int linha) {
    if (sincronizando_) return;
    guarded([this, linha] {
      selecionaLinhaNaPosicao(linha);
      DBLookupComboBox2CloseUp();
    });
  });
  connect(cmbProcessos, &QComboBox::activated, this, [this](int linha) {
    if (sincronizando_ || !Q_Processo->active()) return;
    Q_Processo->moveTo(linha);
    emit processoAlterado();
  });

  referencia() = this;
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin() {
  // A station screen still open goes first: it reads the session held here.
  F_ImpressaoEtiquetas_.reset();
  if (referencia() == this) referencia().clear();
}

QString TF_ImpressaoEtiquetasLogin::portaImpressora() const { return ComboBox1->currentText(); }

QVariant TF_ImpressaoEtiquetasLogin::campoLinha(const QString& coluna) const {
  if (!Q_Linha->active() || Q_Linha->eof()) return QVariant();
  return Q_Linha->fieldByName(coluna).value();
}

qint64 TF_ImpressaoEtiquetasLogin::idLinha() const { return db::toInteger(campoLinha(QStringLiteral("ID_LINHA_PRODUCAO"))); }

int TF_ImpressaoEtiquetasLogin::codigoEmpresaLinha() const {
  return static_cast<int>(db::toInteger(campoLinha(QStringLiteral("CODIGO_EMPRESA"))));
}

bool TF_ImpressaoEtiquetasLogin::linhaPossuiEtapas() const {
  return db::toInteger(campoLinha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO"))) == 1;
}

QVariant TF_ImpressaoEtiquetasLogin::idProcesso() const {
  if (!Q_Processo->active() || Q_Processo->eof()) return QVariant();
  return Q_Processo->fieldByName(QStringLiteral("ID_PROCESSO")).value();
}

void TF_ImpressaoEtiquetasLogin::showEvent(QShowEvent* event) {
  TCF_Login::showEvent(event);
  if (event->spontaneous()) return;
  guarded([this] { FormShow(); });
  guarded([this] { FormActivate(); });
}

void TF_ImpressaoEtiquetasLogin::FormActivate() {
  Edit1->setText(UsuarioAtual());
  Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_ImpressaoEtiquetasLogin::FormShow() {
  // 1. No production place yet.
  ID_Local_Producao = -1;
  // 2-3. The process types of the user's label rights, under key 0 of the IN-list.
  Q_DireitosEtiqueta->close();
  Q_DireitosEtiqueta->open();
  LimpaClausulaIn(0);
  if (!Q_DireitosEtiqueta->isEmpty()) {
    const std::pair<const char*, const char*> direitos[] = {
        {"IMPRIMIR_ETIQUETA_DESOSSA", "D"},   {"IMPRIMIR_ETIQUETA_MIUDOS", "M"},
        {"IMPRIMIR_ETIQUETA_TENDAL", "T"},    {"IMPRIMIR_ETIQUETA_EMBUTIDOS", "E"},
        {"IMPRIMIR_ETIQ_INDUSTRIALIZADO", "I"},
    };
    for (const auto& [coluna, tipo] : direitos)
      if (Q_DireitosEtiqueta->fieldByName(QLatin1String(coluna)).asInteger() == 1)
        InsereClausulaIn(0, QString::fromLatin1(tipo));
  }
  Q_DireitosEtiqueta->close();
  // 4. The user's lines in the session company.
  Q_Linha->close();
  Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setFloat(EmpresaAtual());
  Q_Linha->open();
  preencheLinhas();
  // 5. The process rule for the first line.
  Q_LinhaAfterScroll();
  // 6. Production by place.
  UsandoLocalProducao = producaoPorLocal(codigoEmpresaLinha());
  // 7. The default line.
  Q_LinhaPadrao->close();
  Q_LinhaPadrao->paramByName(QStringLiteral("codigo_empresa")).setFloat(EmpresaAtual());
  Q_LinhaPadrao->open();
  if (!Q_LinhaPadrao->isEmpty()) selecionaLinha(Q_LinhaPadrao->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
  Q_LinhaPadrao->close();
  // 8. The station origin.
  v_origem = db::toText(campoLinha(QStringLiteral("TIPO_PROCESSO")));
  // 9. The printer port: the first of the list unless the workstation has one stored.
  ComboBox1->clear();
  ComboBox1->addItems(portasImpressora());
  ComboBox1->setCurrentIndex(0);
  parametroPeriferico = weighing::CarregarParametrizacaoPadrao(dataBase(), codigoEmpresaLinha(), NomeEstacao());
  if (const QString& porta = parametroPeriferico.portaImpressora1; !porta.isEmpty()) {
    if (ComboBox1->findText(porta) < 0) ComboBox1->addItem(porta);
    ComboBox1->setCurrentIndex(ComboBox1->findText(porta));
  }
  // 10. The weight file.
  arquivo_balanca = db::toText(LeConfiguracao(QStringLiteral("arquivo_balanca")));
}

void TF_ImpressaoEtiquetasLogin::preencheLinhas() {
  sincronizando_ = true;
  DBLookupComboBox2->clear();
  if (Q_Linha->active())
    for (const auto& linha : Q_Linha->result().rows) {
      const auto& r = Q_Linha->result();
      DBLookupComboBox2->addItem(db::toText(linha[r.columnIndex(QStringLiteral("DESCRICAO"))]),
                                 linha[r.columnIndex(QStringLiteral("ID_LINHA_PRODUCAO"))]);
    }
  DBLookupComboBox2->setCurrentIndex(Q_Linha->active() && !Q_Linha->isEmpty() ? Q_Linha->recNo() : -1);
  sincronizando_ = false;
}

void TF_ImpressaoEtiquetasLogin::preencheProcessos() {
  sincronizando_ = true;
  cmbProcessos->clear();
  if (Q_Processo->active())
    for (const auto& linha : Q_Processo->result().rows) {
      const auto& r = Q_Processo->result();
      cmbProcessos->addItem(db::toText(linha[r.columnIndex(QStringLiteral("DESCRICAO_PROCESSO"))]),
                            linha[r.columnIndex(QStringLiteral("ID_PROCESSO"))]);
    }
  cmbProcessos->setCurrentIndex(Q_Processo->active() && !Q_Processo->isEmpty() ? Q_Processo->recNo() : -1);
  sincronizando_ = false;
}

bool TF_ImpressaoEtiquetasLogin::selecionaLinha(const QVariant& idLinhaProducao) {
  const int atual = Q_Linha->recNo();
  if (!Q_Linha->active() || !Q_Linha->locate(QStringLiteral("ID_LINHA_PRODUCAO"), idLinhaProducao)) {
    // A line that is not listed (inactive, for instance) leaves the selection where it is.
    if (Q_Linha->active()) Q_Linha->moveTo(atual);
    return false;
  }
  sincronizando_ = true;
  DBLookupComboBox2->setCurrentIndex(Q_Linha->recNo());
  sincronizando_ = false;
  Q_LinhaAfterScroll();
  return true;
}

void TF_ImpressaoEtiquetasLogin::selecionaLinhaNaPosicao(int linha) {
  if (!Q_Linha->active() || linha < 0 || linha >= Q_Linha->recordCount()) return;
  Q_Linha->moveTo(linha);
  sincronizando_ = true;
  DBLookupComboBox2->setCurrentIndex(linha);
  sincronizando_ = false;
  Q_LinhaAfterScroll();
}

bool TF_ImpressaoEtiquetasLogin::selecionaProcesso(const QVariant& idProcessoProducao) {
  if (!Q_Processo->active()) return false;
  const int atual = Q_Processo->recNo();
  if (!Q_Processo->locate(QStringLiteral("ID_PROCESSO"), idProcessoProducao)) {
    Q_Processo->moveTo(atual);
    return false;
  }
  sincronizando_ = true;
  cmbProcessos->setCurrentIndex(Q_Processo->recNo());
  sincronizando_ = false;
  emit processoAlterado();
  return true;
}

void TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll() {
  const bool etapas = linhaPossuiEtapas();
  if (!etapas) {
    Label5->setVisible(false);
    cmbProcessos->setVisible(false);
    Q_Processo->close();
    preencheProcessos();
    if (F_ImpressaoEtiquetas_) F_ImpressaoEtiquetas_->aplicarRegraProcesso(false, QVariant());
  } else {
    Label5->setVisible(true);
    cmbProcessos->setVisible(true);
    Q_Processo->close();
    Q_Processo->paramByName(QStringLiteral("id_linha_producao")).setFloat(static_cast<double>(idLinha()));
    Q_Processo->open();
    Q_Processo->first();
    preencheProcessos();
    if (F_ImpressaoEtiquetas_) F_ImpressaoEtiquetas_->aplicarRegraProcesso(true, idProcesso());
  }
  if (F_ImpressaoEtiquetas_)
    F_ImpressaoEtiquetas_->mostrarPainelEtiquetaOrdem(
        db::toInteger(campoLinha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA"))) == 1);
  emit processoAlterado();
  emit linhaAlterada();
}

void TF_ImpressaoEtiquetasLogin::recalculaOrigem() {
  v_origem = db::toText(campoLinha(QStringLiteral("TIPO_PROCESSO")));
  UsandoLocalProducao = producaoPorLocal(codigoEmpresaLinha());
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2CloseUp() { recalculaOrigem(); }

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2Exit() {
  Q_LinhaAfterScroll();
  recalculaOrigem();
}

bool TF_ImpressaoEtiquetasLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBLookupComboBox2 && event->type() == QEvent::FocusOut) {
    // Leaving the box for another control of the form (not the drop-down opening, not another
    // window taking the focus).
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && isVisible())
      guarded([this] { DBLookupComboBox2Exit(); });
  }
  return TCF_Login::eventFilter(watched, event);
}

bool TF_ImpressaoEtiquetasLogin::producaoPorLocal(int codigoEmpresa) {
  try {
    db::Query q(dataBase());
    q.setSql(sqlProducaoPorLocal());
    q.paramByName(QStringLiteral("codigo_empresa")).setFloat(codigoEmpresa);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("PRODUCAO_POR_LOCAL")).asInteger() == 1;
  } catch (const std::exception&) {
    return false;
  }
}

int TF_ImpressaoEtiquetasLogin::localProducaoUsuario(int codigoEmpresa) {
  try {
    db::Query q(dataBase());
    q.setSql(sqlLocalProducaoUsuario());
    q.paramByName(QStringLiteral("codigo_empresa")).setFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty()) return -1;
    return static_cast<int>(q.fieldByName(QStringLiteral("ID_LOCAL_PRODUCAO")).asInteger());
  } catch (const std::exception&) {
    return -1;
  }
}

void TF_ImpressaoEtiquetasLogin::gravaPortaImpressora() {
  db::Query q(dataBase());
  q.setSql(blocoPortaImpressora());
  q.paramByName(QStringLiteral("porta_impressora")).setText(portaImpressora());
  q.paramByName(QStringLiteral("id_parametro_balanca"))
      .setInteger(parametroPeriferico.id_parametro_balanca.value_or(0));
  q.execSql();
}

bool TF_ImpressaoEtiquetasLogin::ordemProducaoEmAndamento() {
  db::Query q(dataBase());
  q.setSql(sqlOrdemEmAndamento());
  q.paramByName(QStringLiteral("id_linha_producao")).setFloat(static_cast<double>(idLinha()));
  q.open();
  return q.fieldByName(QStringLiteral("QUANTIDADE")).asInteger() > 0;
}

void TF_ImpressaoEtiquetasLogin::OK() {
  // 1. The line chosen.
  recalculaOrigem();
  // 2. The printer port is the workstation's choice whether the password passes or not.
  gravaPortaImpressora();
  // 3. The password: a connection of its own as the user. The typed text goes only there.
  const QString usuario = Edit1->text();
  const bool passou = testaSenha(usuario, Edit2->text());
  Edit2->clear();
  if (!passou) {
    conectou = 0;
    ui::error(QStringLiteral("Senha e usuário não combinam !"));
    current_user.clear();
    Edit2->setFocus(Qt::OtherFocusReason);
    return;
  }
  // 4. Passed.
  Q_DireitosUsuarioEstorno->close();
  Q_DireitosUsuarioEstorno->paramByName(QStringLiteral("codigo_empresa")).setFloat(codigoEmpresaLinha());
  Q_DireitosUsuarioEstorno->open();
  conectou = 1;
  current_user = usuario;
  {
    db::Query q(dataBase());
    q.setSql(sqlCodigoUsuario());
    q.paramByName(QStringLiteral("username")).setText(current_user);
    q.open();
    codigo_user = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("USER_ID")).asInteger();
  }
  if (!Q_Linha->active() || Q_Linha->isEmpty()) {
    ui::warning(QStringLiteral("O Usuário sem permissão para esta operação ! "));
    return;
  }
  if (!ordemProducaoEmAndamento()) {
    MensagemPadrao(mensagemSemOrdem(texto(*Q_Linha, "ID_LINHA_PRODUCAO"), texto(*Q_Linha, "DESCRICAO")), 27, true);
    return;
  }
  // 5. The station screen, owned by this form.
  const StationFactory& fabrica = stationFactory();
  if (!fabrica) throw db::Error(QStringLiteral("the station screen is not installed in this library"));
  F_ImpressaoEtiquetas_ = fabrica(*this);
  if (!F_ImpressaoEtiquetas_ || !F_ImpressaoEtiquetas_->dialog())
    throw db::Error(QStringLiteral("the station screen could not be created"));
  // 6. Production by place needs the user's place.
  if (UsandoLocalProducao) {
    const int local = localProducaoUsuario(codigoEmpresaLinha());
    if (local == -1) {
      ui::error(mensagemSemLocal(current_user));
      F_ImpressaoEtiquetas_.reset();
      fecha(QDialog::Rejected);
      return;
    }
    ID_Local_Producao = local;
  }
  // 7. The station runs; when it closes, the login closes too.
  QPointer<TF_ImpressaoEtiquetasLogin> vivo(this);
  F_ImpressaoEtiquetas_->dialog()->exec();
  if (!vivo) return;
  F_ImpressaoEtiquetas_.reset();
  fecha(QDialog::Accepted);
}

void TF_ImpressaoEtiquetasLogin::Cancel() {
  Database_Login->close();
  fecha(QDialog::Rejected);
}

}  // namespace host
