#pragma once
// Production lots and slaughter lots of the station: the lot in force for the user and its
// parameters, the operator's lot change, the piece-quantity range, and the slaughter-lot panel
// whose rows go with each box.
#include "labels/etiqueta.h"
#include "platform/db/query.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace station {

class TF_ImpressaoEtiquetas;
class PainelLoteAbate;
class PainelResumoLote;

class LotesProducao : public QObject {
  Q_OBJECT
 public:
  // Builds the slaughter-lot panel and the lot summary; the screen places them (and owns them from
  // then on, their controls taking their place in the tab order where they are placed).
  explicit LotesProducao(TF_ImpressaoEtiquetas& tela);

  PainelLoteAbate& painelLoteAbate() { return *painelLote_; }
  PainelResumoLote& painelResumoLote() { return *painelResumo_; }

  // Named operations for the screen and the other workflows.
  // The slaughter-lot panel is shown (the product's labels carry slaughter lots).
  bool painelLoteAbateVisivel() const;
  // The slaughter-lot grid has the focus (its keys are the grid's).
  bool gradeLoteAbateComFoco() const;
  // `objeto` is the slaughter-lot grid or one of its parts (its cell editor).
  bool naGradeLoteAbate(QObject* objeto) const;
  // The lots typed wait for their confirmation (the confirm button is shown and enabled).
  bool confirmacaoLoteDisponivel() const;
  // F5 while the confirmation is available: confirms the lots (true); otherwise does nothing.
  bool teclaConfirmar();

  // The lot in force: by the order item when the order has no programming date, else by the
  // station's operation; colours and the lot's parameters follow.
  void BuscaLote();
  // Loads the parameters of the lot number shown ("0" and empty load nothing).
  void CarregaParametroLote();
  // Shows or hides the slaughter-lot panel and the lot summary for the product and order.
  void regraPainelLoteAbate();
  // F3 inside the slaughter-lot panel.
  void entradaLoteAbateF3();
  void b_confirmaLoteClick();
  void B_LoteClick();
  // Keys that move through the slaughter-lot grid (arrows, Enter, Ctrl+Delete).
  void navegarGradeLote(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier);
  // The slaughter lots of the box are ready (false refuses the box; the message is shown here).
  bool lotesAbateProntos();
  // Leaving "Peças (F3)": the piece range of the lot; ends with weighing active again.
  void AdrockSpinEdit1Exit();
  // The slaughter lots of the box into the label record (with the panel shown). The grid is
  // emptied for the next box; the rows are kept until the box is known to be recorded.
  void lotesAbateEtiqueta(labels::TEtiqueta& etiqueta);
  // The box that took the grid's rows: recorded, they are let go; refused by its label job (a
  // weight out of limits, a failed entry), they come back into an empty grid for the box weighed
  // again. Undecided while the job still runs.
  void conferirLotesEntregues();

  // The slaughter-lot grid: rows of (sequence, pieces), the slaughter lot each sequence resolved
  // to, kept on the station only.
  int linhasLoteAbate() const;
  // Sets a row's sequence and pieces as typed (a new row when `linha` is the row count) and
  // posts it; false when the row was refused (it stays as typed, not posted).
  bool informarLoteAbate(int linha, const QString& sequencia, const QString& pecas);
  // Validates a row before it is posted: the sequence among the order's raw-material lots and
  // positive pieces. False after the refusal was shown.
  bool ValidaLoteOP(int linha);
  // Pre-fills an empty grid with the slaughter lots of the previous box of the product and order.
  void CarregaUltimosLotesAbate();
  // The piece field holds the sum of the grid's pieces.
  void SomaPecasLoteAbate();
  // Entering the slaughter-lot group: the grid takes the pieces over until the operator confirms;
  // meanwhile the weights and tares cannot be changed.
  void entrarGrupoLoteAbate();
  // The fields of the weights and tares panels read-only (true) or back as they were (false).
  void pesosSomenteLeitura(bool somenteLeitura);
  // The slaughter-lot group was entered and its lots are not confirmed yet (weights read-only).
  bool digitandoLotesAbate() const { return pesosTravados_.has_value(); }
  // The slaughter lots of the box selected in the box list.
  void atualizarResumoLote();
  QVariant idLoteAbate(int linha) const;
  bool lotesConfirmados() const { return confirmados_; }

  db::Query Q_BuscaLote;
  db::Query Q_Funcionario;
  db::Query Q_ValidaLote;
  db::Query Q_LoteAbateOrdemProducao;
  db::Query Q_UltimoLoteInformado;
  db::Query Q_ResumoLote;
  QString sqlBuscaLote;
  QString sqlBuscaLoteOP;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void prepararGrade();
  QString texto(int linha, int coluna) const;
  void definirTexto(int linha, int coluna, const QString& valor);
  double idTabelaPcp() const;
  void esvaziarGrade();
  void recusarRange(double minimo, double maximo);

  TF_ImpressaoEtiquetas& tela_;
  PainelLoteAbate* painelLote_;      // placed on the screen, which owns them
  PainelResumoLote* painelResumo_;
  bool gradePreparada_ = false;
  bool painelVisivel_ = false;
  bool confirmados_ = false;
  bool preenchendo_ = false;
  QString ordemDaGrade_;
  // The weight and tare fields locked while the slaughter lots are typed, with how they were.
  struct CampoTravado {
    QPointer<QWidget> campo;
    bool somenteLeitura = false;
    bool habilitado = true;
    QString estilo;
  };
  std::optional<std::vector<CampoTravado>> pesosTravados_;
  // The rows handed to the label job of box `numeroCaixa`.
  struct LinhaLote {
    QString sequencia;
    QString pecas;
    QVariant idLoteAbate;
    QVariant numeroLote;
  };
  struct LotesEntregues {
    QString numeroCaixa;
    QString ordem;
    std::vector<LinhaLote> linhas;
  };
  std::optional<LotesEntregues> entregues_;
};

}  // namespace station
