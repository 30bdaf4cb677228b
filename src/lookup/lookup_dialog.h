#pragma once
// The generic lookup dialog ("Pesquisa "): the caller passes a SELECT and gets back one column of
// the row the operator chose. The rows show in a read-only grid that sorts by a clicked title and
// narrows with a one-condition search on any column.
#include "lookup/lookup_sql.h"
#include "platform/ui/base_forms.h"

#include <QVariant>
#include <map>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolButton;

namespace db {
class Query;
}

namespace ui {
class QueryTableModel;
}

namespace lookup {

enum TEstiloPesquisa { pgNormal, pgWordSearch };

class TF_PesquisaGlobal5 : public ui::TF_Global_Form5 {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
  ~TF_PesquisaGlobal5() override;

  // Shows the rows of `sql` and returns true when the operator confirmed a row; `resultado` is
  // then the value of the column at `campoResultado` (1-based) in that row, and null otherwise.
  // `operadorPadrao` and `campoPadrao` are 1-based positions in the operator and column lists.
  // Errors of the database while opening the rows reach the caller.
  bool Open(const QString& sql, int campoResultado, QVariant& resultado, const QString& campoOrdem = {},
            TEstiloPesquisa estilo = pgWordSearch, int operadorPadrao = 3, int campoPadrao = 2);

  // Tool bar, search panel, grid.
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;
  QToolButton* B_Localiza = nullptr;
  QWidget* Panel1 = nullptr;
  QLineEdit* Word_Search = nullptr;
  QComboBox* ComboBox1 = nullptr;   // columns
  QComboBox* ComboBox2 = nullptr;   // operators
  QRadioButton* RadioMaiuscula = nullptr;
  QRadioButton* RadioMinuscula = nullptr;
  QRadioButton* RadioIdentico = nullptr;
  QTableView* DBGrid1 = nullptr;
  // Pop-up menus: dialog "&Localizar" (F3), "OK" (Enter), "Cancela" (Esc); search text "Localizar".
  QAction* Localizar1 = nullptr;
  QAction* OK1 = nullptr;
  QAction* Cancela1 = nullptr;
  QAction* Localizar2 = nullptr;

  // The dialog's query while it is open (null otherwise).
  db::Query* query() const { return query_.get(); }
  ui::QueryTableModel* model() const { return model_; }
  TEstiloPesquisa estilo() const { return estilo_; }

  // The search of B_Localiza and the ordering of a title click. Errors of the database reach the
  // caller; the buttons and keys hand them to the error form.
  void Localizar();
  void Ordenar(int coluna);

  Caixa caixa() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void abreQuery();
  void confirma();
  void sincronizaLinha();
  std::unique_ptr<db::Query> query_;
  ui::QueryTableModel* model_ = nullptr;
  TEstiloPesquisa estilo_ = pgWordSearch;
  QString parametro_;
  std::map<QString, db::FieldType> tipos_;   // column types of the last opening that succeeded
};

// The other lookup dialogs the library creates; no flow of the station opens them. They share
// the dialog and its Open.
class TF_PesquisaGlobal : public TF_PesquisaGlobal5 {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
};

class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
};

class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};

// Library-wide instances (null before the library starts and after it exits).
TF_PesquisaGlobal* F_PesquisaGlobal();
TF_PesquisaGlobal2* F_PesquisaGlobal2();
TF_PesquisaGlobal5* F_PesquisaGlobal5();
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report();

// Creates the four in the library's order (TF_PesquisaGlobal, 2, 5, 5Report); frees them in the
// same order, each reference cleared before its dialog is freed.
void createLookupDialogs();
void freeLookupDialogs();

}  // namespace lookup
