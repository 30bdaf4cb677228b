#pragma once
// A read-only table model over the fetched rows of a query, for the grids of the forms. Values
// show as the query's fields read them as text (dates "dd/mm/yyyy").
#include "platform/db/query.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace ui {

class QueryTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString field;   // field name in the query (any case)
    QString title;   // column title
  };

  explicit QueryTableModel(QObject* parent = nullptr);

  // The query shown (not owned; may be null). With no columns given, every field of the query
  // is a column titled with its field name.
  void setQuery(db::Query* query, std::vector<Column> columns = {});
  db::Query* query() const { return query_; }
  // Call after the query opened, closed or changed its rows.
  void refresh();

  QString fieldName(int column) const;   // empty for a column outside the model
  int columnOfField(const QString& field) const;   // -1 when absent

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  int queryColumn(int column) const;
  db::Query* query_ = nullptr;
  std::vector<Column> fixed_;
  std::vector<Column> columns_;
  std::vector<int> map_;   // model column -> query column (-1 when the field is missing)
};

}  // namespace ui
