// Every caption of the station's forms has its Spanish and English text in the translation files,
// and a form opened while another language is active shows it.
#include "estacao_fixture.h"
#include "host/error_form.h"
#include "host/languages.h"
#include "host/login_form.h"
#include "host/login_liberacao.h"
#include "host/standard_message.h"
#include "host/station_message.h"
#include "host/verifica_senha.h"
#include "lookup/lookup_dialog.h"
#include "station/estorno/detalhe_etiqueta.h"
#include "station/leituras/conferencia_etiquetas.h"
#include "station/leituras/leitura_pre_etiqueta.h"
#include "station/lotes/altera_lote.h"
#include "station/paradas/controle_parada_producao.h"
#include "station/pendentes/etiquetas_pendentes.h"
#include "station/quantidade/formularios_quantidade.h"
#include "station/widgets_estacao.h"

#include <QGroupBox>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace station_test;

namespace {

// One form to check: the translation context its captions belong to, and how to build it from an
// open station screen. An empty criar stands for the station screen itself, which the fixture has
// already opened.
struct Formulario {
  const char* contexto;
  std::function<std::unique_ptr<QWidget>(station::TF_ImpressaoEtiquetas&)> criar;
};

// The test below covers just the forms listed here, so a new form needs an entry with its own
// context name. The factories run one at a time during the test, and several of them take the
// screen or parts of it, which therefore has to be open first.
std::vector<Formulario> formularios() {
  using namespace station;
  return {
      {"TF_ImpressaoEtiquetas", {}},
      {"TF_ImpressaoEtiquetasDetalhe",
       [](TF_ImpressaoEtiquetas& t) { return std::make_unique<TF_ImpressaoEtiquetasDetalhe>(t.sessao().parametroPeriferico()); }},
      {"TF_ImpressaoEtiquetasAlteraLote", [](TF_ImpressaoEtiquetas& t) { return std::make_unique<TF_ImpressaoEtiquetasAlteraLote>(t); }},
      {"TF_LeituraPreEtiqueta", [](TF_ImpressaoEtiquetas& t) { return std::make_unique<TF_LeituraPreEtiqueta>(t, false); }},
      {"TF_ImpressaoEtiquetaConferencia",
       [](TF_ImpressaoEtiquetas& t) { return std::make_unique<TF_ImpressaoEtiquetaConferencia>(t, 22); }},
      {"TF_ImpressaoEtiquetaQuantidade",
       [](TF_ImpressaoEtiquetas& t) { return std::make_unique<TF_ImpressaoEtiquetaQuantidade>(t.quantidade(), nullptr); }},
      {"TF_ImpressaoEtiquetaSaldoProducao",
       [](TF_ImpressaoEtiquetas& t) { return std::make_unique<TF_ImpressaoEtiquetaSaldoProducao>(t.quantidade(), nullptr); }},
      {"TF_ControleParadaProducao", [](TF_ImpressaoEtiquetas&) { return std::make_unique<TF_ControleParadaProducao>(); }},
      {"TF_EtiquetasPendentes", [](TF_ImpressaoEtiquetas&) { return std::make_unique<TF_EtiquetasPendentes>(); }},
      {"TF_ImpressaoEtiquetasTara", [](TF_ImpressaoEtiquetas&) { return std::make_unique<TF_ImpressaoEtiquetasTara>(); }},
      {"TF_ImpressaoEtiquetasLogin", [](TF_ImpressaoEtiquetas&) { return std::make_unique<host::TF_ImpressaoEtiquetasLogin>(); }},
      {"TF_LoginLiberacaoPesagemDesossa",
       [](TF_ImpressaoEtiquetas&) { return std::make_unique<host::TF_LoginLiberacaoPesagemDesossa>(); }},
      {"TF_VerificaSenha", [](TF_ImpressaoEtiquetas&) { return std::make_unique<host::TF_VerificaSenha>(); }},
      {"TF_Erro", [](TF_ImpressaoEtiquetas&) { return std::make_unique<host::TF_Erro>(); }},
      {"TF_MensagemPadrao", [](TF_ImpressaoEtiquetas&) { return std::make_unique<host::TF_MensagemPadrao>(); }},
      {"TF_ImpressaoEtiquetasMensagem",
       [](TF_ImpressaoEtiquetas&) { return std::make_unique<host::TF_ImpressaoEtiquetasMensagem>(); }},
      {"TF_PesquisaGlobal5", [](TF_ImpressaoEtiquetas&) { return std::make_unique<lookup::TF_PesquisaGlobal5>(); }},
      {"TF_PesquisaGlobal2", [](TF_ImpressaoEtiquetas&) { return std::make_unique<lookup::TF_PesquisaGlobal2>(); }},
  };
}

class TraducaoFormularios : public EstacaoFixture {};

}  // namespace

TEST_F(TraducaoFormularios, CadaLegendaTemTextoEmEspanholEIngles) {
  abrir(102);
  // The forms are built but not shown, so this pass covers the captions present after
  // construction. Texts that code sets later are checked by their own list in the next test.
  for (const Formulario& f : formularios()) {
    // The empty function is tested before the call, because calling an empty std::function throws.
    std::unique_ptr<QWidget> form = f.criar ? f.criar(*tela) : nullptr;
    // The reference points either to the form just built, which lives until the end of this
    // iteration, or to the fixture's screen, which outlives the loop.
    QWidget& janela = form ? *form : static_cast<QWidget&>(*tela);
    for (int idioma : {2, 3}) {
      // The first context must be the one in the table, or the search below would look up captions
      // under another name. With an empty list, value(0) yields an empty array and the assertion
      // fails instead of reading out of range.
      ASSERT_EQ(host::windowContexts(janela).value(0), QByteArray(f.contexto));
      // The whole list of contexts is passed on, not just the first. The result holds the captions
      // left without a text, so a failure can name each of them.
      const QStringList faltam = host::untranslatedCaptions(janela, host::windowContexts(janela), idioma);
      EXPECT_TRUE(faltam.isEmpty()) << f.contexto << " language " << idioma << ": \""
                                    << faltam.join(QStringLiteral("\" \"")).toStdString() << "\"";
    }
  }
}

// No station screen is needed here: the texts are looked up directly by context and Portuguese
// source text. Each pair must match the string in the code exactly, including placeholders and
// line breaks, because that string is the lookup key.
TEST(TraducaoLegendas, AsLegendasPostasPeloCodigoTemTraducao) {
  // Captions that code sets while a form shows (translated with host::caption).
  const std::vector<std::pair<const char*, const char*>> legendas{
      {"TF_ImpressaoEtiquetaQuantidade", "Processando Impressão de Etiquetas..."},
      {"TF_ImpressaoEtiquetaQuantidade", "Processo Cancelado"},
      {"TF_ControleParadaProducao", "Operador: "},
      {"TF_ControleParadaProducao", "Estação de Trabalho: "},
      {"TF_ControleParadaProducao", "Linha de Produção: "},
      {"TF_ControleParadaProducao", "Aguardando o término da impressão das etiquetas..."},
      {"TF_EtiquetasPendentes", "Etiqueta não enviada"},
      {"TF_EtiquetasPendentes", "Enviada sem confirmação: confira a caixa"},
      {"TF_EtiquetasPendentes", "Falha na impressora: confira a caixa"},
      {"TF_EtiquetasPendentes", "Estorno aguardando aprovação"},
      {"TF_ImpressaoEtiquetas", "Enviando a etiqueta da caixa %1 para a impressora..."},
      {"TF_ImpressaoEtiquetas", "Produzidas: %1\nRestantes: %2"},
  };
  // The literals are UTF-8 with accented letters, hence the explicit conversion before the lookup.
  for (const auto& [contexto, texto] : legendas)
    for (int idioma : {2, 3}) EXPECT_TRUE(host::hasTranslation(contexto, QString::fromUtf8(texto), idioma)) << texto << " " << idioma;
  // The active language outlasts a single test. The destructor puts Portuguese back however the
  // test ends, so that later tests find the captions they expect.
  struct VoltaAoPortugues {
    ~VoltaAoPortugues() { host::applyLanguage(1); }
  } volta;
  host::applyLanguage(3);
  // The text is translated while it still holds %1 and %2, and the numbers go in afterwards: 4 and
  // 6 give "Produced: 4" and "Left: 6". Filling them in first would change the key and the lookup
  // would miss.
  EXPECT_EQ(host::caption("TF_ImpressaoEtiquetas", QStringLiteral("Produzidas: %1\nRestantes: %2")).arg(4).arg(6),
            QStringLiteral("Produced: 4\nLeft: 6"));
}

TEST_F(TraducaoFormularios, UmFormularioAbertoEmOutraLinguaMostraAsLegendasDela) {
  abrir(102);
  struct VoltaAoPortugues {
    ~VoltaAoPortugues() { host::applyLanguage(1); }
  } volta;
  // English is made active before the form exists, so the form has to pick up the language by
  // itself, with no later change to prompt it.
  host::applyLanguage(3);
  // The reversal's caption is set by the form's own show handling, after the window appeared.
  station::TF_ImpressaoEtiquetasDetalhe detalhe(tela->sessao().parametroPeriferico());
  // The origin has to be set before show(), since the show handling decides on the title from it.
  detalhe.origemChamada = QStringLiteral("ESTORNO_PRODUCAO");
  detalhe.show();
  // Pending events are run so that the handling which follows the window's appearance is done
  // before the title is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(detalhe.windowTitle(), QStringLiteral("Label Reversal"));
  EXPECT_EQ(detalhe.btnCancel->text(), QStringLiteral("<F4> &Cancel"));
  EXPECT_EQ(detalhe.gbDetalhes->title(), QStringLiteral("Label Details"));
  detalhe.hide();
  // The same form object is reused: the language changes while it is hidden, and showing it again
  // must replace the English title with the Spanish one.
  host::applyLanguage(2);
  detalhe.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(detalhe.windowTitle(), QStringLiteral("Anulación de Etiqueta"));
  detalhe.hide();
  // The last round returns to Portuguese on this same form, proving that the earlier translations
  // did not overwrite the source texts.
  host::applyLanguage(1);
  detalhe.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(detalhe.windowTitle(), QStringLiteral("Estorno de Etiqueta"));
  EXPECT_EQ(detalhe.gbDetalhes->title(), QStringLiteral("Detalhes da Etiqueta"));
}
