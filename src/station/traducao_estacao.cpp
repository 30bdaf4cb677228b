#include "station/traducao_estacao.h"

#include "host/languages.h"
#include "station/controles.h"

namespace station {

QString traduzir(const QString& portugues, int idioma) {
  return host::translate("TF_ImpressaoEtiquetas", portugues, idioma);
}

void TF_ImpressaoEtiquetas::aplicarIdioma(int idioma) {
  // Each caption keeps its Portuguese text in a property, so that the language can change again.
  auto traduz = [idioma](QObject* o, const char* propriedade) {
    const QByteArray chave = QByteArray("pt_") + propriedade;
    QVariant original = o->property(chave.constData());
    if (!original.isValid()) {
      // Only the captions of the screen change language; values (weights, products) stay.
      original = o->property(propriedade);
      if (traduzir(original.toString(), 3) == original.toString() &&
          traduzir(original.toString(), 2) == original.toString())
        return;
      o->setProperty(chave.constData(), original);
    }
    const QString texto = original.toString();
    if (!texto.isEmpty()) o->setProperty(propriedade, traduzir(texto, idioma));
  };
  traduz(this, "windowTitle");
  for (QWidget* w : findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) traduz(w, "text");
    if (qobject_cast<QGroupBox*>(w)) traduz(w, "title");
    if (!w->toolTip().isEmpty() || w->property("pt_toolTip").isValid()) traduz(w, "toolTip");
    if (auto* c = qobject_cast<QComboBox*>(w); c && (c == cmbItens || c == cmbClassificar))
      for (int i = 0; i < c->count(); ++i) {
        const QString chave = QStringLiteral("pt_item%1").arg(i);
        if (!c->property(chave.toLatin1()).isValid()) c->setProperty(chave.toLatin1(), c->itemText(i));
        c->setItemText(i, traduzir(c->property(chave.toLatin1()).toString(), idioma));
      }
    if (auto* t = qobject_cast<QTableWidget*>(w))
      for (int i = 0; i < t->columnCount(); ++i)
        if (QTableWidgetItem* h = t->horizontalHeaderItem(i)) {
          if (!h->data(Qt::UserRole).isValid()) h->setData(Qt::UserRole, h->text());
          h->setText(traduzir(h->data(Qt::UserRole).toString(), idioma));
        }
  }
}

}  // namespace station
