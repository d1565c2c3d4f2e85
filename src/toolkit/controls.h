#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>

#include <memory>

namespace tk {

// Every control is created at its place in twips (left, top, width, height),
// relative to the window or frame that holds it, and named as the window's design
// names it, so that handlers and tests find it by that name.
struct twips_rect {
    int left, top, width, height;
};

// Moves and sizes a widget to a place given in twips.
void place(QWidget* w, twips_rect r);

enum class button_style { standard, graphical };

QPushButton* button(QWidget* parent, const QString& name, const QString& text, twips_rect r,
                    button_style style = button_style::standard);
// Enter pressed anywhere in the window presses this button.
void set_default_button(QWidget* window, QPushButton* b);

// Labels, frame captions, list rows and drop-down lists show text from outside
// the program (a login, a file name): they draw its control characters,
// direction controls and invisible marks as visible symbols (tk::visible_text)
// and never as rich text. This is drawing only: text(), title(), currentText()
// and a row's text stay the values set.
QLabel* label(QWidget* parent, const QString& name, const QString& text, twips_rect r);
// The status label's look: right-aligned, transparent, in a named font (the nearest
// installed one when it is missing).
void set_label_font(QLabel* l, const QString& family, double point_size, bool bold);

// A one-line text box; a password box shows every character as "*" and never
// copies its text out. Control characters and unpaired surrogate halves typed or
// pasted into a box are dropped, as a one-line box drops line breaks.
QLineEdit* text_box(QWidget* parent, const QString& name, const QString& text, twips_rect r,
                    bool password = false);
// A multi-line box with a vertical scroll bar.
QPlainTextEdit* multi_line_box(QWidget* parent, const QString& name, const QString& text,
                               twips_rect r, bool read_only, bool enabled);

// A frame holding controls; disabling it disables everything inside.
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, twips_rect r);

// A list box whose rows, when drag_out is set, can be dragged out as text.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // The texts of the last set_rows, which its rows read.
    struct source {
        QStringList texts;
        qsizetype split;
        int before, after; // the indents of the rows before split and from there
        QString row(qsizetype k) const;
    };
    const source* rows_source() const { return source_.get(); }

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

private:
    friend void set_rows(QListWidget*, QStringList, int, int, int);
    std::shared_ptr<const source> source_;
    int filled_ = -1; // rows since the last set_rows, -1 once changed otherwise
};

struct list_options {
    bool sorted = false;
    bool extended_selection = false; // else one row selectable
    bool columns = false;            // rows flow into further columns, horizontal scroll
    bool drag_out = false;           // a row's text can be dragged out; nothing can be dropped
};
ListBox* list(QWidget* parent, const QString& name, twips_rect r, list_options options = {});
// How every list box looks and is used, whatever holds its rows: rows drawn
// visibly, the selection, the scroll bars and spacing, dragging out.
void set_list_look(QListView* l, list_options options);

// Adds rows to a list. A sorted list keeps them in the order a person reads
// (tk::text_less): without regard to case first ("anna" before "Bob"), then by
// character code. add_rows is the one for many rows: it sorts them once, and
// clears the selection of a sorted list that already has rows.
void add_row(QListWidget* l, const QString& row);
void add_rows(QListWidget* l, const QStringList& rows);
// Replaces every row of a list with these texts, sorted in a sorted list, row k
// shown after `indent_before` spaces when k < split and `indent_after` spaces
// from there. The rows of a ListBox read their texts, when they are read, from
// a copy of the list shared with the caller's: refilling a long list costs
// little beyond sorting it and making the rows it gains. No row is selected
// afterwards.
void set_rows(QListWidget* l, QStringList texts, int split = 0, int indent_before = 0,
              int indent_after = 0);

// Rows of a list, in display order.
QStringList list_rows(const QListWidget* l);

// A combo box: editable with a text, or a drop-down list without typing.
QComboBox* combo(QWidget* parent, const QString& name, const QString& text, twips_rect r,
                 bool editable);

QCheckBox* check_box(QWidget* parent, const QString& name, const QString& text, twips_rect r);
// Option buttons that share a parent form one group: one of them is selected.
QRadioButton* option(QWidget* parent, const QString& name, const QString& text, twips_rect r);

} // namespace tk
