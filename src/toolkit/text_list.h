#pragma once

#include "toolkit/controls.h"

#include <QListView>
#include <QStringList>

namespace tk {

class TextRows;

// A list box for long lists whose rows are only shown and selected (the
// configuration dialog's accounts). It looks and behaves as a list box of
// tk::list with the same options, but its rows are a model over one list of
// texts, shared with the caller's, instead of an object a row: filling it with
// a million rows costs the sort and little else. Its rows flow in one column
// and are not dragged out.
class TextList : public QListView {
    Q_OBJECT
public:
    TextList(QWidget* parent, bool sorted);

    // Kept in the order a person reads (tk::text_less).
    bool sorted() const { return sorted_; }
    int count() const;
    QString row(int k) const;
    // The rows in display order; the list shares them with the caller.
    const QStringList& rows() const;
    // The row of the current index, -1 when there is none.
    int current_row() const;
    bool row_selected(int k) const;

private:
    friend void add_row(TextList*, const QString&);
    friend void set_rows(TextList*, QStringList);
    TextRows* rows_;
    bool sorted_;
};

// A TextList at its place, with the options of a list of rows (not columns,
// not dragged out).
TextList* text_list(QWidget* parent, const QString& name, twips_rect r, list_options options = {});

// As for the list boxes of tk::list: a row goes to its sorted place in a sorted
// list, at the end otherwise; set_rows replaces every row, sorting them once,
// and no row is selected afterwards.
void add_row(TextList* l, const QString& row);
void set_rows(TextList* l, QStringList texts);
QStringList list_rows(const TextList* l);

} // namespace tk
