// The station screen's keys: the function keys of the screen, Enter only where a field handles
// it, and the focus changes of the product, pieces and rods boxes.
#include "host/error_form.h"
#include "platform/ui/window_placement.h"
#include "station/leituras/leituras_etiqueta.h"
#include "station/lotes/lotes_producao.h"
#include "station/pallets/pallets_prateleiras.h"
#include "station/paradas/controle_paradas.h"
#include "station/reimpressao/reimpressao_etiqueta.h"
#include "station/tela/captura_peso.h"
#include "station/tela/entrada_produto.h"
#include "station/tela/impressao_etiquetas.h"
#include "station/tela/pesagem_impressao.h"
#include "station/tela/taras.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>

namespace station {

bool TF_ImpressaoEtiquetas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlEtiquetaExpedida && event->type() == QEvent::Hide) restaurarConfirmacao();
  // A dialog opened while the screen shows opens centred on it (Qt's own placement guesses a
  // window manager's frame where there is none). Full-screen windows keep their place.
  if (event->type() == QEvent::Show && watched != this && isVisible()) {
    auto* dialogo = qobject_cast<QDialog*>(watched);
    if (dialogo && dialogo->isWindow() && !event->spontaneous() &&
        !(dialogo->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
      ui::centerOver(dialogo, this);
  }
  // Entering the line or the process box clears the product.
  if (event->type() == QEvent::FocusIn && (watched == DBLookupComboBox2 || watched == cmbProcessoDetalhe) &&
      !fechando_ && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
    Edit2->clear();
  // Entering and leaving the product box and entering the pieces box.
  if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      (watched == Edit2 || watched == AdrockSpinEdit1 || watched == edtVaras)) {
    const auto razao = static_cast<QFocusEvent*>(event)->reason();
    // A dialog or a window change takes the focus for a while: the field is not left.
    const bool passageira = razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason;
    if (!passageira && isVisible() && !fechando_) {
      host::guarded([&] {
        if (watched == Edit2 && event->type() == QEvent::FocusIn) entrada_->Edit2Enter();
        else if (watched == Edit2 && Edit2->isEnabled()) entrada_->Edit2Exit();
        else if (watched == AdrockSpinEdit1 && event->type() == QEvent::FocusIn) {
          pecasAoEntrar_ = AdrockSpinEdit1->value();
          entrada_->AdrockSpinEdit1Enter();
        }
        else if (watched == AdrockSpinEdit1) sairPecas();
        else if (watched == edtVaras) tara_->AtualizaTaraRecipiente();
      });
    }
    return TF_Single_Form5::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
    return TF_Single_Form5::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  bool consumida = false;
  host::guarded([&] { consumida = tratarTecla(k); });
  if (consumida) return true;
  if (ui::isEnterKey(event)) {
    // The screen's own Enter handler does nothing: only the fields that handle Enter react.
    bool tratado = false;
    host::guarded([&] {
      if (watched == Edit2) {
        tratado = true;
        leituras_->Edit2KeyDownEnter();
        entrada_->Edit2KeyPress(QChar('\r'), true);
      } else if (watched == edtEtiqueta) {
        // The order label: Enter goes on to the product (leaving the field reads the label).
        tratado = true;
        if (Edit2->isEnabled() && Edit2->isVisible()) Edit2->setFocus();
        else leituras_->edtEtiquetaExit();
      } else if (watched == AdrockSpinEdit1) {
        tratado = true;
        Edit2->setFocus();
      } else if (watched == ndtPesoPadrao) {
        tratado = true;
        captura_->ndtPesoPadraoExit();
      } else if (lotes_->naGradeLoteAbate(watched)) {
        tratado = true;
        lotes_->navegarGradeLote(Qt::Key_Return);
      } else if (watched == edtVaras) {
        tratado = true;
        if (cmbRecipienteIndustrial->isEnabled() && cmbRecipienteIndustrial->isVisible())
          cmbRecipienteIndustrial->setFocus();
        else
          tara_->AtualizaTaraRecipiente();
      }
    });
    (void)tratado;
    return true;
  }
  if (watched == Edit2 && !k->text().isEmpty()) {
    bool descartar = false;
    host::guarded([&] { descartar = entrada_->Edit2KeyPress(k->text().at(0), false); });
    return descartar;
  }
  return false;
}

void TF_ImpressaoEtiquetas::sairPecas() {
  // Leaving "Peças (F3)": the tare of the new count and the piece-range check; weighing, paused
  // when the count changed, goes on afterwards unless weights come from a file (also when the
  // check refused the count or failed), or unless the field was left for the slaughter lots,
  // which keep weighing stopped until they are confirmed.
  const auto retomar = qScopeGuard([this] {
    if (!arquivoBalancaConfigurado() && !lotes_->digitandoLotesAbate()) captura_->retomar();
  });
  if (produtoCarregado()) tara_->Atualiza_Tara();
  // The range is checked when the operator changed the count; a focus that only passes through
  // the field (after the check's own message, or a pass that moves on) does not repeat it, nor
  // does a count that the slaughter-lot grid or the conference owns (read-only field): the pass
  // checks the range before each box anyway.
  if (AdrockSpinEdit1->value() != pecasAoEntrar_ && !AdrockSpinEdit1->isReadOnly()) lotes_->AdrockSpinEdit1Exit();
}

bool TF_ImpressaoEtiquetas::tratarTecla(QKeyEvent* k) {
  const bool alt = k->modifiers() & Qt::AltModifier;
  const int tecla = k->key();
  if (tecla < Qt::Key_F1 || tecla > Qt::Key_F12) {
    if ((tecla == Qt::Key_Left || tecla == Qt::Key_Right || tecla == Qt::Key_Up || tecla == Qt::Key_Down ||
         (tecla == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier))) &&
        lotes_->painelLoteAbateVisivel() && lotes_->gradeLoteAbateComFoco()) {
      lotes_->navegarGradeLote(tecla, k->modifiers());
      return true;
    }
    return false;
  }
  estado.teclaPressionada = static_cast<quint16>(tecla);
  auto clicar = [](QPushButton* b) {
    if (b->isEnabled()) b->click();
  };
  switch (tecla) {
    case Qt::Key_F1: clicar(B_Producao); return true;
    case Qt::Key_F2:
      if (Edit2->isEnabled() && Edit2->isVisible() && !Edit2->hasFocus()) Edit2->setFocus();
      return true;
    case Qt::Key_F3:
      if (lotes_->painelLoteAbateVisivel()) {
        lotes_->entradaLoteAbateF3();
      } else if (!leituras_->leituraEtiquetasInternasF3()) {
        if (AdrockSpinEdit1->isEnabled() && AdrockSpinEdit1->isVisible()) AdrockSpinEdit1->setFocus();
      }
      return true;
    case Qt::Key_F4:
      pallets_->teclaEncerrar();
      return true;
    case Qt::Key_F5:
      // The print handler runs also when its button is disabled: it then only re-arms.
      if (!lotes_->teclaConfirmar()) pesagem_->BitBtn3Click();
      return true;
    case Qt::Key_F6:
      if (alt) clicar(B_Tara);
      else pallets_->teclaReabrir();
      return true;
    case Qt::Key_F7:
      if (pnlEtiqueta->isVisible() && edtEtiqueta->isEnabled()) edtEtiqueta->setFocus();
      return true;
    case Qt::Key_F8: reimpressao_->B_UltimaEtiquetaClick(); return true;
    case Qt::Key_F9:
      if (alt) clicar(B_Lote);
      else leituras_->btnLerPreEtiquetaClick();
      return true;
    case Qt::Key_F10: clicar(B_SegundaVia); return true;
    case Qt::Key_F11:
      if (alt) clicar(b_EstornaUltimaEtiqueta);
      else clicar(B_Estorno);
      return true;
    case Qt::Key_F12:
      if (!lotes_->gradeLoteAbateComFoco()) paradas_->teclaParar();
      return true;
    default: return false;
  }
}

void TF_ImpressaoEtiquetas::keyPressEvent(QKeyEvent* event) {
  bool consumida = false;
  host::guarded([&] { consumida = tratarTecla(event); });
  if (!consumida) TF_Single_Form5::keyPressEvent(event);
}

}  // namespace station
