#include "station/traducao_estacao.h"

#include "station/controles.h"

#include <QHash>

namespace station {

namespace {

struct Traducao {
  const char* pt;
  const char* es;
  const char* en;
};

const Traducao kTabela[] = {
    {"Saída da Produção", "Salida de la Producción", "Production Output"},
    {"&Sair", "&Salir", "E&xit"},
    {"Saldo &Produção", "Saldo &Producción", "&Production Balance"},
    {"Etq. Pallet", "Etq. Palé", "Pallet Label"},
    {"&Carregar GRF", "&Cargar GRF", "&Load GRF"},
    {"<F9> &Ler Pré-Etiqueta", "<F9> &Leer Pre-Etiqueta", "<F9> &Read Pre-Label"},
    {"Itens a Produzir", "Ítems a Producir", "Items to Produce"},
    {"Todos", "Todos", "All"},
    {"Minha Estação", "Mi Estación", "My Workstation"},
    {"Classificar por", "Ordenar por", "Sort by"},
    {"Descrição", "Descripción", "Description"},
    {"Código Produto", "Código Producto", "Product Code"},
    {"Mais Produzido", "Más Producido", "Most Produced"},
    {"Linha", "Línea", "Line"},
    {"Processo", "Proceso", "Process"},
    {"Ordem Produção", "Orden Producción", "Production Order"},
    {"Balança", "Balanza", "Scale"},
    {"Etiqueta O.P(F7)", "Etiqueta O.P(F7)", "Order Label (F7)"},
    {"Lote", "Lote", "Lot"},
    {"Usuário", "Usuario", "User"},
    {"Origem", "Origen", "Origin"},
    {"Rastreabilidade Peças", "Trazabilidad Piezas", "Piece Traceability"},
    {"Produto", "Producto", "Product"},
    {"Peças (F3)", "Piezas (F3)", "Pieces (F3)"},
    {"&Data Impressão", "&Fecha Impresión", "Print &Date"},
    {"&Fixar", "&Fijar", "&Fix"},
    {"Data Abate(Rep.)", "Fecha Faena(Rep.)", "Slaughter Date (Rep.)"},
    {"Taras", "Taras", "Tares"},
    {"Embalagem", "Embalaje", "Packaging"},
    {"Plástico", "Plástico", "Plastic"},
    {"Recipiente", "Recipiente", "Container"},
    {"Vara", "Vara", "Rod"},
    {"Individual", "Individual", "Individual"},
    {"Coletiva", "Colectiva", "Collective"},
    {"Carretilha", "Carretilla", "Trolley"},
    {"Gancheira", "Gancho", "Hook"},
    {"Peso Bruto", "Peso Bruto", "Gross Weight"},
    {"Tara", "Tara", "Tare"},
    {"Peso Líquido", "Peso Neto", "Net Weight"},
    {"Peso Padrão", "Peso Estándar", "Standard Weight"},
    {"&Pesagem Automática", "&Pesaje Automático", "&Automatic Weighing"},
    {"&Múltiplas Etiquetas", "&Múltiples Etiquetas", "&Multiple Labels"},
    {"&Peso Padrão Variável", "&Peso Estándar Variable", "&Variable Standard Weight"},
    {"<F5> Imprimir", "<F5> Imprimir", "<F5> Print"},
    {"Confirma Impressão da Etiqueta", "Confirma Impresión de la Etiqueta", "Confirms the label print"},
    {"Liga / Desliga", "Enciende / Apaga", "On / Off"},
    {"Pesagem\r\nRealizada", "Pesaje\r\nRealizado", "Weighing\r\nDone"},
    {"Lote Abate (F3)", "Lote Faena (F3)", "Slaughter Lot (F3)"},
    {"Número Lote", "Número Lote", "Lot Number"},
    {"Qtd de peças", "Cant. de piezas", "Pieces"},
    {"Confirma (F5)", "Confirma (F5)", "Confirm (F5)"},
    {"Etiqueta", "Etiqueta", "Label"},
    {"Peso", "Peso", "Weight"},
    {"Pallet", "Palé", "Pallet"},
    {"Programado", "Programado", "Planned"},
    {"Produzido", "Producido", "Produced"},
    {"Saldo", "Saldo", "Balance"},
    {"<F4>Encerrar", "<F4>Cerrar", "<F4>Close"},
    {"<F6> Reabrir", "<F6> Reabrir", "<F6> Reopen"},
    {"<F1> Pr&odução", "<F1> Pr&oducción", "<F1> Pr&oduction"},
    {"F1-Embutidos", "F1-Embutidos", "F1-Sausages"},
    {"<F2> Produto", "<F2> Producto", "<F2> Product"},
    {"<F8> Última Etq", "<F8> Última Etq", "<F8> Last Label"},
    {"<F10>2ª &Via", "<F10>2ª &Copia", "<F10>2nd &Copy"},
    {"<F11>&Estorno", "<F11>&Anulación", "<F11>&Reversal"},
    {"<Alt+F11>&Est. Última", "<Alt+F11>&Anular Última", "<Alt+F11>&Reverse Last"},
    {"<Alt+F6>Tara", "<Alt+F6>Tara", "<Alt+F6>Tare"},
    {"<Alt+F9>&Lote", "<Alt+F9>&Lote", "<Alt+F9>&Lot"},
    {"<F12> Parar", "<F12> Parar", "<F12> Stop"},
    {"Desossa", "Deshuesado", "Deboning"},
    {"Embutidos", "Embutidos", "Sausages"},
    {"Miúdos", "Menudencias", "Offal"},
    {"Industrializados", "Industrializados", "Processed Products"},
    {"Tendal", "Tendal", "Carcass Rail"},
    {"Pesquisa Produto", "Búsqueda de Producto", "Product Search"},
    {"Registra a pesagem automaticamente assim que a balança é estabilizada",
     "Registra el pesaje automáticamente en cuanto la balanza se estabiliza",
     "Records the weighing as soon as the scale is stable"},
};

}  // namespace

QString traduzir(const QString& portugues, int idioma) {
  static const QHash<QString, const Traducao*> indice = [] {
    QHash<QString, const Traducao*> h;
    for (const Traducao& t : kTabela) h.insert(QString::fromUtf8(t.pt), &t);
    return h;
  }();
  if (idioma != 2 && idioma != 3) return portugues;
  const auto it = indice.find(portugues);
  if (it == indice.end()) return portugues;
  return QString::fromUtf8(idioma == 2 ? (*it)->es : (*it)->en);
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
