// The lookup dialog against a plant: Open, search, ordering, confirmation and the errors of the
// database.
#include "host/error_form.h"
#include "host/host_fixture.h"
#include "host/message_fixture.h"
#include "lookup/lookup_dialog.h"
#include "modal_script.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/query_model.h"
#include "qt_gtest.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using lookup::TF_PesquisaGlobal5;
using testing_support::BoundLibrary;
using testing_support::ModalScript;

namespace {

const char* const Produtos = "SELECT CODIGO, DESCRICAO, VALIDADE FROM ZENTA_MAT.PESQUISA_TESTE";

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& c = lib.plant.connection();
    c.execute("CREATE TABLE ZENTA_MAT.PESQUISA_TESTE (CODIGO NUMBER(6), DESCRICAO VARCHAR2(60), "
              "VALIDADE DATE)");
    const std::vector<std::tuple<int, const char*, const char*>> rows{
        {1, "PARAFUSO SEXTAVADO", "2026-01-10 00:00:00"}, {2, "PORCA", "2026-02-10 00:00:00"},
        {3, "ARRUELA LISA", "2026-03-10 00:00:00"},       {4, "100% CARNE BOVINA", "2026-04-10 00:00:00"},
        {5, "CARNE SUINA", "2026-05-10 00:00:00"},        {6, "O'REILLY", "2026-06-10 00:00:00"},
        {7, "COSTELA_BOVINA", "2026-07-10 00:00:00"},     {8, "COSTELAXBOVINA", "2026-08-10 00:00:00"},
    };
    for (const auto& [codigo, descricao, validade] : rows)
      c.execute("INSERT INTO ZENTA_MAT.PESQUISA_TESTE (CODIGO, DESCRICAO, VALIDADE) VALUES (:C, :D, :V)",
                {{"C", codigo}, {"D", descricao}, {"V", validade}});
    testing_support::ensureMensagemErro();
  }
  int linhasTabela() {
    return static_cast<int>(
        db::toInteger(lib.plant.connection().selectValue("SELECT COUNT(*) FROM ZENTA_MAT.PESQUISA_TESTE")));
  }
  static void clickTitle(TF_PesquisaGlobal5* d, int section) {
    QHeaderView* h = d->DBGrid1->horizontalHeader();
    const QPoint middle(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, middle);
  }
  static QStringList column(TF_PesquisaGlobal5* d, int c) {
    QStringList out;
    for (int r = 0; r < d->model()->rowCount(); ++r) out << d->model()->index(r, c).data().toString();
    return out;
  }
  static void search(TF_PesquisaGlobal5* d, const QString& text, int operador = -1, QRadioButton* caixa = nullptr) {
    if (operador >= 0) d->ComboBox2->setCurrentIndex(operador);
    if (caixa) caixa->setChecked(true);
    d->Word_Search->setText(text);
    d->B_Localiza->click();
  }

  BoundLibrary lib;
  TF_PesquisaGlobal5 dialog;
};

TEST_F(Lookup, OpenShowsTheCallersRowsWithTheStationDefaults) {
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5* d) {
    EXPECT_EQ(d->windowTitle(), "Pesquisa ");
    EXPECT_EQ(d->query()->sql(), (QStringList{"SELECT * FROM (", Produtos, ")", "/* Clausula WHERE */",
                                              "/* Clausula ORDER BY */"}));
    EXPECT_EQ(d->model()->rowCount(), 8);
    QStringList columns;
    for (int i = 0; i < d->ComboBox1->count(); ++i) columns << d->ComboBox1->itemText(i);
    EXPECT_EQ(columns, (QStringList{"CODIGO", "DESCRICAO", "VALIDADE"}));
    EXPECT_EQ(d->ComboBox1->currentText(), "DESCRICAO");
    EXPECT_EQ(d->ComboBox2->currentText(), "Contendo");
    QStringList operators;
    for (int i = 0; i < d->ComboBox2->count(); ++i) operators << d->ComboBox2->itemText(i);
    EXPECT_EQ(operators, (QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_TRUE(d->RadioMaiuscula->isChecked());
    EXPECT_TRUE(d->Panel1->isVisible());
    EXPECT_TRUE(d->B_Localiza->isVisible());
    EXPECT_FALSE(d->B_Localiza->isEnabled()) << "nothing typed yet";
    EXPECT_EQ(d->B_Localiza->toolTip(), "Localiza um registro");
    EXPECT_TRUE(d->Localizar1->isEnabled());
    EXPECT_EQ(d->focusWidget(), d->Word_Search);
    EXPECT_EQ(d->model()->index(0, 2).data().toString(), "10/01/2026");
    d->Word_Search->setText("x");
    EXPECT_TRUE(d->B_Localiza->isEnabled());
    d->Word_Search->clear();
    EXPECT_FALSE(d->B_Localiza->isEnabled());
    d->B_OK->click();
  });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(Produtos, 1, resultado));
  EXPECT_EQ(resultado.toInt(), 1) << "the first row is current";
  EXPECT_FALSE(dialog.query()->active()) << "the query closes after use";
}

TEST_F(Lookup, ASearchThatFindsOneRowClosesTheDialogWithIt) {
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
    d->Word_Search->setFocus();
    QTest::keyClicks(d->Word_Search, "sextav");
    QTest::keyClick(d->Word_Search, Qt::Key_Return);
  });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(Produtos, 1, resultado));
  EXPECT_EQ(resultado.toInt(), 1);
}

TEST_F(Lookup, ASearchWithSeveralRowsStaysOnTheFirstAndAnotherReplacesIt) {
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
    search(d, "carne");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(column(d, 1), (QStringList{"100% CARNE BOVINA", "CARNE SUINA"}));
    EXPECT_EQ(d->DBGrid1->currentIndex().row(), 0);
    search(d, "costela", 0);
    EXPECT_EQ(column(d, 1), (QStringList{"COSTELA_BOVINA", "COSTELAXBOVINA"}));
    EXPECT_EQ(d->query()->sql().filter(QRegularExpression("^WHERE ")).size(), 1);
    d->DBGrid1->setCurrentIndex(d->model()->index(1, 1));
    QTest::keyClick(d->DBGrid1, Qt::Key_Return);   // Enter confirms
  });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(Produtos, 2, resultado));
  EXPECT_EQ(resultado.toString(), "COSTELAXBOVINA");
}

TEST_F(Lookup, TheSearchTextIsOnlyEverABoundValue) {
  struct Case {
    const char* text;
    int operador;
    QRadioButton* TF_PesquisaGlobal5::*caixa;
    std::vector<int> found;   // codes of the rows the search leaves
  };
  const std::vector<Case> cases{
      {"' OR 1=1 --", 2, &TF_PesquisaGlobal5::RadioMaiuscula, {}},
      {"' OR 1=1 --", 3, &TF_PesquisaGlobal5::RadioIdentico, {}},
      {"x'); DELETE FROM ZENTA_MAT.PESQUISA_TESTE; --", 2, &TF_PesquisaGlobal5::RadioMaiuscula, {}},
      {"%", 2, &TF_PesquisaGlobal5::RadioMaiuscula, {4}},
      {"costela_", 0, &TF_PesquisaGlobal5::RadioMaiuscula, {7}},
      {"o'reilly", 3, &TF_PesquisaGlobal5::RadioMaiuscula, {6}},
      {"o'reilly", 3, &TF_PesquisaGlobal5::RadioMinuscula, {6}},
      {"bovina", 1, &TF_PesquisaGlobal5::RadioMaiuscula, {4, 7, 8}},
      {"P", 0, &TF_PesquisaGlobal5::RadioIdentico, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / operator " + std::to_string(c.operador));
    std::vector<int> found;
    ModalScript script;
    script.then<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5* d) {
      d->ComboBox1->setCurrentText("DESCRICAO");
      search(d, c.text, c.operador, d->*(c.caixa));
      if (!d->isVisible()) {
        found.push_back(d->query()->fieldByName("CODIGO").asInteger());   // confirmed at once
        return;
      }
      for (const QString& code : column(d, 0)) found.push_back(code.toInt());
      d->B_Cancela->click();
    });
    QVariant resultado;
    dialog.Open(Produtos, 1, resultado);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(linhasTabela(), 8);
  }
}

TEST_F(Lookup, ARowIdBeforeTheDefaultFieldShiftsTheChoice) {
  struct Case {
    const char* sql;
    QString chosen;
    int hiddenColumn;
  };
  const std::vector<Case> cases{
      {"SELECT ROWID, CODIGO, DESCRICAO FROM ZENTA_MAT.PESQUISA_TESTE", "DESCRICAO", 0},
      {"SELECT CODIGO, ROWID, DESCRICAO FROM ZENTA_MAT.PESQUISA_TESTE", "DESCRICAO", 1},
      {"SELECT CODIGO, DESCRICAO, ROWID FROM ZENTA_MAT.PESQUISA_TESTE", "DESCRICAO", 2},
      {"SELECT CODIGO, VALIDADE, DESCRICAO, rowid FROM ZENTA_MAT.PESQUISA_TESTE", "VALIDADE", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ModalScript script;
    script.then<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5* d) {
      QStringList columns;
      for (int i = 0; i < d->ComboBox1->count(); ++i) columns << d->ComboBox1->itemText(i);
      EXPECT_FALSE(columns.contains("ROWID", Qt::CaseInsensitive));
      EXPECT_EQ(d->ComboBox1->currentText(), c.chosen);
      for (int col = 0; col < d->model()->columnCount(); ++col)
        EXPECT_EQ(d->DBGrid1->isColumnHidden(col), col == c.hiddenColumn) << col;
      // Searching keeps ROWID hidden.
      search(d, "a");
      EXPECT_TRUE(d->DBGrid1->isColumnHidden(c.hiddenColumn));
      d->B_Cancela->click();
    });
    QVariant resultado;
    EXPECT_FALSE(dialog.Open(c.sql, 1, resultado));
  }
}

TEST_F(Lookup, OrderingTwiceKeepsOneOrderingAndASearchKeepsIt) {
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
    clickTitle(d, 1);
    EXPECT_EQ(column(d, 1).first(), "100% CARNE BOVINA");
    EXPECT_EQ(d->query()->sql().last(), "ORDER BY \"DESCRICAO\"");
    clickTitle(d, 2);
    clickTitle(d, 1);
    EXPECT_EQ(d->query()->sql().filter("ORDER BY").size(), 2) << "the marker and one ordering";
    EXPECT_EQ(d->query()->sql().last(), "ORDER BY \"DESCRICAO\"");
    search(d, "a");
    const QStringList rows = column(d, 1);
    QStringList sorted = rows;
    sorted.sort();
    EXPECT_GT(rows.size(), 1);
    EXPECT_EQ(rows, sorted) << "the search kept the ordering";
    EXPECT_EQ(d->query()->sql().last(), "ORDER BY \"DESCRICAO\"");
    d->B_Cancela->click();
  });
  QVariant resultado;
  dialog.Open(Produtos, 1, resultado, "CODIGO");
}

TEST_F(Lookup, CancelReturnsNullEvenWithARowSelected) {
  ModalScript script;
  script
      .then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
        d->DBGrid1->setCurrentIndex(d->model()->index(3, 1));
        d->B_Cancela->click();
      })
      .then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
        d->DBGrid1->setCurrentIndex(d->model()->index(3, 1));
        QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
      })
      .then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
        d->DBGrid1->setCurrentIndex(d->model()->index(3, 1));
        const QRect cell = d->DBGrid1->visualRect(d->model()->index(3, 1));
        // A double click as a mouse makes it: a click, then the second press arriving as a double click.
        QTest::mouseClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
      });
  QVariant resultado = 42;
  EXPECT_FALSE(dialog.Open(Produtos, 1, resultado));
  EXPECT_TRUE(resultado.isNull());
  resultado = 42;
  EXPECT_FALSE(dialog.Open(Produtos, 1, resultado));
  EXPECT_TRUE(resultado.isNull());
  EXPECT_TRUE(dialog.Open(Produtos, 2, resultado)) << "a double click confirms";
  EXPECT_EQ(resultado.toString(), "100% CARNE BOVINA");
}

TEST_F(Lookup, ThePlainStyleHasNoSearch) {
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
    EXPECT_FALSE(d->Panel1->isVisible());
    EXPECT_FALSE(d->B_Localiza->isVisible());
    EXPECT_FALSE(d->Localizar1->isEnabled());
    EXPECT_EQ(d->focusWidget(), d->DBGrid1);
    d->B_OK->click();
  });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(Produtos, 2, resultado, "DESCRICAO", lookup::pgNormal));
  EXPECT_EQ(resultado.toString(), "100% CARNE BOVINA") << "ordered by the order field";
}

TEST_F(Lookup, EachOpenStartsAfreshButKeepsTheSearchText) {
  ModalScript script;
  script
      .then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
        search(d, "porca");   // one row: confirmed
      })
      .then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
        EXPECT_EQ(d->model()->rowCount(), 8);
        EXPECT_TRUE(d->query()->sql().filter(QRegularExpression("^WHERE ")).isEmpty());
        EXPECT_EQ(d->Word_Search->text(), "porca");
        EXPECT_EQ(d->Word_Search->selectedText(), "porca");
        EXPECT_EQ(d->focusWidget(), d->Word_Search);
        d->B_Cancela->click();
      });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(Produtos, 1, resultado));
  EXPECT_EQ(resultado.toInt(), 2);
  EXPECT_FALSE(dialog.Open(Produtos, 1, resultado));
}

TEST_F(Lookup, ColumnNamesWithQuotesSearchAndOrder) {
  const QString sql = "SELECT CODIGO, DESCRICAO AS \"DESC\"\"RICAO\" FROM ZENTA_MAT.PESQUISA_TESTE";
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
    EXPECT_EQ(d->ComboBox1->currentText(), "DESC\"RICAO");
    clickTitle(d, 1);
    EXPECT_EQ(d->query()->sql().last(), "ORDER BY \"DESC\"\"RICAO\"");
    EXPECT_EQ(column(d, 1).first(), "100% CARNE BOVINA");
    search(d, "arruela");
  });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(sql, 1, resultado, "DESC\"RICAO"));
  EXPECT_EQ(resultado.toInt(), 3);
}

TEST_F(Lookup, ABadCallerQueryReachesTheCallerWithoutShowingTheDialog) {
  ModalScript nothingMayShow;
  QVariant resultado;
  EXPECT_THROW(dialog.Open("SELECT CODIGO FROM ZENTA_MAT.NAO_EXISTE", 1, resultado), db::Error);
  EXPECT_THROW(dialog.Open("SELECT CODIGO FROM ZENTA_MAT.PESQUISA_TESTE; DELETE FROM ZENTA_MAT.PESQUISA_TESTE", 1,
                           resultado),
               db::Error);
  EXPECT_EQ(nothingMayShow.shown(), 0);
  EXPECT_EQ(linhasTabela(), 8);
}

TEST_F(Lookup, AConditionThatDoesNotFitTheColumnShowsTheErrorAndTheDialogGoesOn) {
  ModalScript script;
  script
      .then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
        d->ComboBox1->setCurrentText("CODIGO");
        search(d, "abc", 3, d->RadioIdentico);   // the error form shows and is closed below
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->model()->rowCount(), 0);
        search(d, "10/03/2026", -1);
        EXPECT_TRUE(d->isVisible()) << "the date does not fit a number either";
        d->ComboBox1->setCurrentText("VALIDADE");
        search(d, "10/03/2026");   // one row: confirmed
      })
      .then<host::TF_Erro>([](host::TF_Erro* f) {
        EXPECT_TRUE(f->sMensagemTecnica.contains("ORA-01722"));
        f->SpeedButton1->click();
      })
      .then<host::TF_Erro>([](host::TF_Erro* f) { f->SpeedButton1->click(); });
  QVariant resultado;
  EXPECT_TRUE(dialog.Open(Produtos, 1, resultado));
  EXPECT_EQ(resultado.toInt(), 3);
  EXPECT_EQ(script.shown(), 3);
}

TEST_F(Lookup, NumbersCompareAsNumbersWhenIdentical) {
  ModalScript script;
  script.then<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5* d) {
    d->ComboBox1->setCurrentText("CODIGO");
    search(d, "6", 6, d->RadioIdentico);   // CODIGO > 6
    EXPECT_EQ(column(d, 0), (QStringList{"7", "8"}));
    d->B_Cancela->click();
  });
  QVariant resultado;
  dialog.Open(Produtos, 1, resultado);
}

TEST(LookupDialogs, AreCreatedAndFreedWithTheLibrary) {
  lookup::createLookupDialogs();
  ASSERT_NE(lookup::F_PesquisaGlobal(), nullptr);
  ASSERT_NE(lookup::F_PesquisaGlobal2(), nullptr);
  ASSERT_NE(lookup::F_PesquisaGlobal5(), nullptr);
  ASSERT_NE(lookup::F_PesquisaGlobal5Report(), nullptr);
  EXPECT_EQ(lookup::F_PesquisaGlobal5()->windowTitle(), "Pesquisa ");
  EXPECT_EQ(lookup::F_PesquisaGlobal5Report()->objectName(), "TF_PesquisaGlobal5Report");
  QPointer<QWidget> five = lookup::F_PesquisaGlobal5();
  lookup::createLookupDialogs();
  EXPECT_EQ(lookup::F_PesquisaGlobal5(), five.data()) << "one instance";
  lookup::freeLookupDialogs();
  EXPECT_EQ(lookup::F_PesquisaGlobal(), nullptr);
  EXPECT_EQ(lookup::F_PesquisaGlobal2(), nullptr);
  EXPECT_EQ(lookup::F_PesquisaGlobal5(), nullptr);
  EXPECT_EQ(lookup::F_PesquisaGlobal5Report(), nullptr);
  EXPECT_TRUE(five.isNull());
}

}  // namespace
