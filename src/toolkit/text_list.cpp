/*
 * Keeps a list of texts in a small Qt model and shows it in a list view. Changes come in through
 * add_row and set_rows, which call the model's insert and replace, so the view is told of each
 * one; reads go straight to the model's list. Both writers keep a sorted list in text_less order:
 * set_rows sorts before handing the texts over, and add_row relies on that order for its binary
 * search.
 */
#include "toolkit/text_list.h"

#include "toolkit/text_order.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

#include <algorithm>

namespace tk {

// The rows of a TextList: its texts, row k the k-th. Rows are selectable and
// enabled as a list box's rows are; nothing is edited in place.
class TextRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // A valid parent is itself a row, and rows have no children; answering the full count there
    // would make the list look like a tree.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(texts.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !checkIndex(index))
            return {};
        return texts.at(index.row());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    void insert(qsizetype k, const QString& text) {
        beginInsertRows({}, static_cast<int>(k), static_cast<int>(k));
        texts.insert(k, text);
        endInsertRows();
    }
    // A reset makes the view drop its selection and current index, so row numbers held from before
    // mean nothing afterwards.
    void replace(QStringList rows) {
        beginResetModel();
        texts = std::move(rows);
        endResetModel();
    }

    QStringList texts;
};

TextList::TextList(QWidget* parent, bool sorted)
    : QListView(parent), rows_(new TextRows(this)), sorted_(sorted) {
    setModel(rows_);
}

int TextList::count() const {
    return rows_->rowCount();
}

QString TextList::row(int k) const {
    return rows_->texts.at(k);
}

const QStringList& TextList::rows() const {
    return rows_->texts;
}

int TextList::current_row() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

bool TextList::row_selected(int k) const {
    return selectionModel()->isSelected(rows_->index(k));
}

TextList* text_list(QWidget* parent, const QString& name, twips_rect r, list_options o) {
    Q_ASSERT(!o.columns && !o.drag_out);
    auto* l = new TextList(parent, o.sorted);
    l->setObjectName(name);
    place(l, r);
    set_list_look(l, o);
    return l;
}

void add_row(TextList* l, const QString& row) {
    const QStringList& texts = l->rows_->texts;
    // Before the rows it sorts with, as a sorted list box puts a new row.
    const qsizetype k =
        l->sorted_ ? std::lower_bound(texts.cbegin(), texts.cend(), row, text_less) - texts.cbegin()
                   : texts.size();
    // With the rows "anna" and "Bob", a new "bob" gets k = 2: it equals "Bob" without case and
    // comes after it by character code.
    l->rows_->insert(k, row);
}

void set_rows(TextList* l, QStringList texts) {
    if (l->sorted_)
        sort_texts(texts);
    l->rows_->replace(std::move(texts));
}

QStringList list_rows(const TextList* l) {
    return l->rows();
}

} // namespace tk
