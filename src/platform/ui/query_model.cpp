#include "platform/ui/query_model.h"

namespace ui {

QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryTableModel::setQuery(db::Query* query, std::vector<Column> columns) {
  query_ = query;
  fixed_ = std::move(columns);
  refresh();
}

void QueryTableModel::refresh() {
  beginResetModel();
  columns_.clear();
  map_.clear();
  if (query_) {
    const auto& fields = query_->fields();
    if (fixed_.empty()) {
      for (size_t i = 0; i < fields.size(); ++i) {
        columns_.push_back(Column{fields[i].name, fields[i].name});
        map_.push_back(static_cast<int>(i));
      }
    } else {
      columns_ = fixed_;
      for (const auto& c : columns_) map_.push_back(query_->result().columnIndex(c.field));
    }
  } else {
    columns_ = fixed_;
    map_.assign(columns_.size(), -1);
  }
  endResetModel();
}

int QueryTableModel::queryColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(map_.size())) return -1;
  return map_[column];
}

QString QueryTableModel::fieldName(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  return columns_[column].field;
}

int QueryTableModel::columnOfField(const QString& field) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !query_ || !query_->active()) return 0;
  return query_->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !query_ || !query_->active() || index.row() >= query_->recordCount()) return {};
  const int c = queryColumn(index.column());
  if (c < 0) return {};
  const auto& result = query_->result();
  const QVariant& value = result.rows[index.row()][c];
  const db::Field field(&result.columns[c], &value);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return field.asString();
    case Qt::TextAlignmentRole:
      if (field.type() == db::FieldType::Float || field.type() == db::FieldType::Integer)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
  return columns_[section].title;
}

}  // namespace ui
