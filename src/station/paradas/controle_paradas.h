#pragma once
// Production stop control: idle detection, stops on demand (F12) and the stop screen.
#include <QString>
#include <QVariant>

namespace station {

class TF_ImpressaoEtiquetas;

class ControleParadas {
 public:
  explicit ControleParadas(TF_ImpressaoEtiquetas& tela);

  void gerenciarParada(const QString& origem, const QVariant& idLinha);
  void atualizaLinhaProducao(const QVariant& idLinha);
  void setIdTabelaPCP(const QVariant& idTabelaPcp);
  // Activity of the weigh-and-print transaction (restarts the idle interval).
  void atividadeOperador();
  void b_pararClick();   // F12

 private:
  TF_ImpressaoEtiquetas& tela_;
};

}  // namespace station
