#include "toolkit/controls.h"

#include "toolkit/plain_text.h"
#include "toolkit/screen.h"
#include "toolkit/text_order.h"

#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QValidator>

namespace tk {
namespace {

// A label that draws outside text visibly; texts without anything to show
// differently are drawn by QLabel itself.
class Label : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        const QString shown = visible_text(text());
        if (shown == text()) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        drawFrame(&p);
        int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
        if (wordWrap())
            flags |= Qt::TextWordWrap;
        style()->drawItemText(&p, contentsRect(), flags, palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

class Frame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void initStyleOption(QStyleOptionGroupBox* option) const override {
        QGroupBox::initStyleOption(option);
        option->text = visible_text(option->text);
    }
};

// Rows are drawn visibly; the model keeps each row's own text.
class VisibleRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // From the row itself: the delegate's own display text has already
        // turned a line feed into a line separator.
        if (option->features & QStyleOptionViewItem::HasDisplay)
            option->text = visible_text(index.data(Qt::DisplayRole).toString());
    }
};

// A drop-down list shows names from outside too (the drives' folders, which a
// removable medium's label names): its current text and rows draw visibly.
class DropDown : public QComboBox {
public:
    explicit DropDown(QWidget* parent) : QComboBox(parent) {
        setItemDelegate(new VisibleRows(this));
    }

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override {
        QComboBox::initStyleOption(option);
        option->currentText = visible_text(option->currentText);
    }
};

// Keeps a box free of control characters, wherever the text comes from.
class NoControls : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (!holds_control_characters(input))
            return Acceptable;
        const QString before = without_control_characters(QStringView(input).left(pos));
        input = without_control_characters(input);
        pos = static_cast<int>(before.size());
        return Acceptable;
    }
};

} // namespace

void place(QWidget* w, twips_rect r) {
    w->setGeometry(to_px(r.left), to_px(r.top), to_px(r.width), to_px(r.height));
}

template <class T> static T* made(T* w, const QString& name, twips_rect r) {
    w->setObjectName(name);
    place(w, r);
    return w;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, twips_rect r,
                    button_style style) {
    auto* b = made(new QPushButton(text, parent), name, r);
    b->setAutoDefault(false);
    // A graphical button is drawn by the program rather than the style; it looks
    // like the others here and keeps the kind for later pictures.
    b->setProperty("graphical", style == button_style::graphical);
    return b;
}

void set_default_button(QWidget* window, QPushButton* b) {
    b->setDefault(true);
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* s = new QShortcut(QKeySequence(key), window);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    }
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, twips_rect r) {
    auto* l = made(new Label(text, parent), name, r);
    l->setTextFormat(Qt::PlainText); // a login "<b>x" is six characters, not bold
    l->setAutoFillBackground(false);
    return l;
}

void set_label_font(QLabel* l, const QString& family, double point_size, bool bold) {
    QFont f = l->font();
    // Comic Neue is the free face drawn after the named one; fontconfig picks the
    // nearest installed face when neither is there.
    f.setFamilies({family, QStringLiteral("Comic Neue")});
    f.setPointSizeF(point_size);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Long texts wrap at their spaces inside the label; the spaces that pad a
    // login then hang past the right edge instead of pushing the words out of view.
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
}

QLineEdit* text_box(QWidget* parent, const QString& name, const QString& text, twips_rect r,
                    bool password) {
    auto* e = made(new QLineEdit(text, parent), name, r);
    e->setValidator(new NoControls(e));
    if (password) {
        // Password mode refuses copy, cut and drag; the character is fixed to "*".
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        e->setEchoMode(QLineEdit::Password);
        e->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return e;
}

QPlainTextEdit* multi_line_box(QWidget* parent, const QString& name, const QString& text,
                               twips_rect r, bool read_only, bool enabled) {
    auto* e = made(new QPlainTextEdit(text, parent), name, r);
    e->setReadOnly(read_only);
    e->setEnabled(enabled);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return e;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, twips_rect r) {
    auto* f = made(new Frame(caption, parent), name, r);
    // The frame's line runs through the caption's middle, as the layouts expect,
    // not below it where the style would draw it across the first controls.
    f->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"
        // A frame's sheet would hide its password boxes' own character.
        "QLineEdit { lineedit-password-character: 42; }"));
    return f;
}

QMimeData* ListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    QMimeData* mime = QListWidget::mimeData(items);
    QStringList texts;
    for (const QListWidgetItem* it : items)
        texts << it->text();
    mime->setText(texts.join(QLatin1Char('\n')));
    return mime;
}

ListBox* list(QWidget* parent, const QString& name, twips_rect r, list_options o) {
    auto* l = made(new ListBox(parent), name, r);
    l->setItemDelegate(new VisibleRows(l));
    l->setSortingEnabled(o.sorted);
    l->setSelectionMode(o.extended_selection ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    // A list of rows shows no horizontal scroll bar: rows are cut at its edge.
    if (!o.columns) {
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A pixel above and below each row keeps rows apart as a list box's are.
        l->setSpacing(1);
    }
    // Row texts are shown as they are, trailing spaces included, never elided.
    l->setTextElideMode(Qt::ElideNone);
    if (o.columns) {
        l->setFlow(QListView::TopToBottom);
        l->setWrapping(true);
        l->setResizeMode(QListView::Adjust);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setLayoutMode(QListView::Batched);
    }
    if (o.drag_out) {
        l->setDragEnabled(true);
        l->setDragDropMode(QAbstractItemView::DragOnly);
    }
    l->setAcceptDrops(false);
    return l;
}

namespace {

class Row : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override {
        return text_less(text(), other.text());
    }
};

} // namespace

void add_row(QListWidget* l, const QString& row) {
    l->addItem(new Row(row));
}

namespace {

// Rows appended to an empty list in one batch: the model tells its views once,
// as a reset, instead of once a row, which is what makes long lists slow.
void put_rows(QListWidget* l, const QStringList& rows) {
    {
        const QSignalBlocker quiet(l->model());
        for (const QString& r : rows)
            l->addItem(new Row(r));
    }
    l->reset();
}

} // namespace

void add_rows(QListWidget* l, const QStringList& rows) {
    if (!l->isSortingEnabled()) {
        if (l->count() == 0)
            return put_rows(l, rows);
        for (const QString& r : rows)
            l->addItem(new Row(r));
        return;
    }
    // A sorted list would find each row's place as it comes, and its own sort
    // reads both texts out of the items at every comparison. The texts are
    // sorted once instead, with any rows already there (whose selection is
    // then cleared), and put in that order.
    QStringList all = l->count() ? list_rows(l) + rows : rows;
    sort_texts(all);
    l->setSortingEnabled(false);
    l->clear();
    put_rows(l, all);
    l->setSortingEnabled(true);
}

QStringList list_rows(const QListWidget* l) {
    QStringList rows;
    rows.reserve(l->count());
    for (int k = 0; k < l->count(); ++k)
        rows << l->item(k)->text();
    return rows;
}

QComboBox* combo(QWidget* parent, const QString& name, const QString& text, twips_rect r,
                 bool editable) {
    auto* c = made(editable ? new QComboBox(parent) : new DropDown(parent), name, r);
    c->setEditable(editable);
    if (editable)
        c->setEditText(text);
    return c;
}

QCheckBox* check_box(QWidget* parent, const QString& name, const QString& text, twips_rect r) {
    return made(new QCheckBox(text, parent), name, r);
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& text, twips_rect r) {
    return made(new QRadioButton(text, parent), name, r);
}

} // namespace tk
