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
#include <algorithm>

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

// A frame draws its own line, round at the corners, through the middle of its
// caption, as the layouts expect, rather than below it where the style would
// draw it across the first controls. It draws itself rather than through a
// style sheet: a sheet would put every control inside it, and every row of
// its lists, through the slower style sheet style.
class Frame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void initStyleOption(QStyleOptionGroupBox* option) const override {
        QGroupBox::initStyleOption(option);
        option->text = visible_text(option->text);
    }

    void paintEvent(QPaintEvent*) override {
        QStyleOptionGroupBox o;
        initStyleOption(&o);
        QPainter p(this);
        const QFontMetrics& fm = o.fontMetrics;
        // The caption sits 6 pixels in, with 2 pixels of room each side,
        // over a line half a line below the frame's top.
        const int top = qRound(fm.height() * 0.5);
        const QRect caption(8, 0, fm.size(0, o.text + u' ').width(), fm.height());
        const QRect line(0, top, width(), height() - top);
        p.save();
        if (!o.text.isEmpty())
            p.setClipRegion(QRegion(rect()) - caption.adjusted(-2, 0, 2, 0));
        draw_line(p, line, palette().color(QPalette::Mid));
        p.restore();
        if (o.text.isEmpty())
            return;
        // Shown as it is: an "&" in a folder's name underlines nothing.
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, o.textColor);
        style()->drawItemText(&p, caption, Qt::AlignCenter, pal, isEnabled(), o.text,
                              QPalette::WindowText);
    }

    bool event(QEvent* e) override {
        // Nor does it take the keyboard for the letter after it.
        if (e->type() == QEvent::Shortcut)
            return true;
        return QGroupBox::event(e);
    }

private:
    // A line a pixel wide around r, its corners quarter circles of radius 2,
    // each drawn as two eighths, bottom, right, top and left in turn.
    static void draw_line(QPainter& p, QRect r, const QColor& c) {
        constexpr qreal k = 2; // the corners' radius
        const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPen pen(c, 1, Qt::SolidLine, Qt::SquareCap);
        const auto edge = [&](QRectF f) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(f);
        };
        const auto corner = [&](qreal left, qreal top, int from, int span) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(left + 0.5, top + 0.5, 2 * k - 1, 2 * k - 1), from * 16, span * 16);
        };
        const qreal right = x + w - 2 * k, bottom = y + h - 2 * k;
        edge({x + k, y + h - 1, w - 2 * k, 1});
        corner(x, bottom, -90, -45);
        corner(right, bottom, -90, 45);
        edge({x + w - 1, y + k, 1, h - 2 * k});
        corner(right, y, 45, -45);
        corner(right, bottom, 315, 45);
        edge({x + k, y, w - 2 * k, 1});
        corner(x, y, 135, -45);
        corner(right, y, 45, 45);
        edge({x, y + k, 1, h - 2 * k});
        corner(x, y, 135, 45);
        corner(x, bottom, 180, 45);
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
    return made(new Frame(caption, parent), name, r);
}

QMimeData* ListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    QMimeData* mime = QListWidget::mimeData(items);
    QStringList texts;
    for (const QListWidgetItem* it : items)
        texts << it->text();
    mime->setText(texts.join(u'\n'));
    return mime;
}

ListBox* list(QWidget* parent, const QString& name, twips_rect r, list_options o) {
    auto* l = made(new ListBox(parent), name, r);
    l->setSortingEnabled(o.sorted);
    set_list_look(l, o);
    return l;
}

void set_list_look(QListView* l, list_options o) {
    l->setItemDelegate(new VisibleRows(l));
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
        // Laid out a thousand rows a turn of the event loop rather than Qt's
        // hundred: each turn costs more than placing the rows of a batch, and
        // a thousand take well under a millisecond, so input still comes
        // through while a long folder is placed.
        l->setBatchSize(1000);
    }
    if (o.drag_out) {
        l->setDragEnabled(true);
        l->setDragDropMode(QAbstractItemView::DragOnly);
    }
    l->setAcceptDrops(false);
}

namespace {

// A row keeps its text itself rather than in the item's table of values, so a
// long list is made and freed far faster and takes less memory; or, filled by
// set_rows in a ListBox, it reads its text from the list's copy of the texts
// it was filled with when it is read, so that a refill costs nothing a row.
class Row : public QListWidgetItem {
public:
    // Told from other items by its type, which is quicker to ask than a cast.
    static constexpr int kind = QListWidgetItem::UserType + 15;
    explicit Row(const QString& text)
        : QListWidgetItem(nullptr, kind), index_(-1), text_(own(text)) {}
    explicit Row(int index) : QListWidgetItem(nullptr, kind), index_(index) {}
    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return shown();
        return QListWidgetItem::data(role);
    }
    void setData(int role, const QVariant& value) override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            text_ = own(value.toString());
            index_ = -1;
        }
        // The views are told through the item's own change of data.
        QListWidgetItem::setData(role, value);
    }
    bool operator<(const QListWidgetItem& other) const override {
        return text_less(shown(), other.text());
    }

private:
    QString shown() const {
        if (index_ >= 0)
            if (const auto* box = qobject_cast<const ListBox*>(listWidget()))
                if (const ListBox::source* s = box->rows_source(); s && index_ < s->texts.size())
                    return s->row(index_);
        return text_ ? *text_ : QString();
    }
    // A row of a fill holds no text of its own, so a long list takes less
    // memory: the text of a row added alone is kept apart.
    static std::unique_ptr<const QString> own(const QString& text) {
        return text.isNull() ? nullptr : std::make_unique<const QString>(text);
    }

    int index_; // the row of the list's texts it shows, or -1: it shows text_
    std::unique_ptr<const QString> text_;
};

} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    // Rows changed in any other way than by set_rows (whose changes are not
    // announced row by row) are no longer those of the last fill.
    QAbstractItemModel* m = model();
    const auto changed = [this] { filled_ = -1; };
    connect(m, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m, &QAbstractItemModel::rowsMoved, this, changed);
    connect(m, &QAbstractItemModel::modelReset, this, changed);
    connect(m, &QAbstractItemModel::layoutChanged, this, changed);
    connect(m, &QAbstractItemModel::dataChanged, this, changed);
}

ListBox::~ListBox() {
    // The base class empties the model while it is destroyed, when this is no
    // longer a ListBox: the watch on the rows ends first.
    disconnect(model(), nullptr, this, nullptr);
}

QString ListBox::source::row(qsizetype k) const {
    const int indent = k < split ? before : after;
    return indent ? QString(indent, u' ') + texts.at(k) : texts.at(k);
}

void set_rows(QListWidget* l, QStringList texts, int split, int indent_before, int indent_after) {
    // A sorted list would find each row's place as it comes, and its own sort
    // reads both texts out of the items at every comparison: the texts are
    // sorted once instead.
    if (l->isSortingEnabled())
        sort_texts(texts);
    const int count = static_cast<int>(texts.size());
    auto* box = qobject_cast<ListBox*>(l);
    const auto s = std::make_shared<const ListBox::source>(
        ListBox::source{std::move(texts), split, indent_before, indent_after});
    // In a ListBox whose rows are still those of its last fill, the rows stay
    // and read the new texts; only the rows it gains or loses are made or
    // freed. The model tells its views once, as a reset, not once a row.
    const bool keep = box && box->filled_ == l->count() && l->count() <= 2 * count;
    if (!keep)
        l->clear();
    const bool sorted = l->isSortingEnabled();
    l->setSortingEnabled(false); // the rows come in their order
    {
        const QSignalBlocker quiet(l->model());
        if (box)
            box->source_ = s;
        while (l->count() > count)
            delete l->takeItem(l->count() - 1);
        for (int k = l->count(); k < count; ++k)
            l->addItem(box ? new Row(k) : new Row(s->row(k)));
    }
    if (box)
        box->filled_ = count;
    l->setSortingEnabled(sorted);
    l->reset();
}

void add_row(QListWidget* l, const QString& row) {
    l->addItem(new Row(row));
}

void add_rows(QListWidget* l, const QStringList& rows) {
    if (!l->isSortingEnabled() && l->count() != 0) {
        for (const QString& r : rows)
            l->addItem(new Row(r));
        return;
    }
    // The rows already there are sorted in with the new ones (and the selection
    // cleared).
    set_rows(l, l->count() ? list_rows(l) + rows : rows);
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
