#include "station/tela/traducao_estacao.h"

#include "host/languages.h"
#include "station/tela/impressao_etiquetas.h"

#include <QComboBox>

namespace station {

QString traduzir(const QString& portugues, int idioma) {
  return host::translate("TF_ImpressaoEtiquetas", portugues, idioma);
}

void TF_ImpressaoEtiquetas::aplicarIdioma(int idioma) {
  host::translateWindow(*this, "TF_ImpressaoEtiquetas", idioma);
  // The lists' fixed entries keep their Portuguese texts in properties, as the captions do.
  for (QComboBox* c : {cmbItens, cmbClassificar})
    for (int i = 0; i < c->count(); ++i) {
      const QString chave = QStringLiteral("pt_item%1").arg(i);
      if (!c->property(chave.toLatin1()).isValid()) c->setProperty(chave.toLatin1(), c->itemText(i));
      c->setItemText(i, traduzir(c->property(chave.toLatin1()).toString(), idioma));
    }
}

}  // namespace station
