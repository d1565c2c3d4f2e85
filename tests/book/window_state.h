#pragma once

// What a user can see of a window's controls, as one line per named control:
// enabled, text or caption, tick or selection, list rows. Two readings taken
// around a click show whether the click changed anything.

#include "toolkit/controls.h"
#include "toolkit/text_list.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

namespace test {

inline QString control_state(const QWidget* w) {
    QString s = w->objectName() + (w->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        s += QStringLiteral(" [") + g->title() + u']';
    else if (auto* l = qobject_cast<const QLabel*>(w))
        s += QStringLiteral(" [") + l->text() + u']';
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        s += QStringLiteral(" [") + e->text() + u']';
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        s += QStringLiteral(" [") + c->currentText() + QStringLiteral("] rows ") +
             QString::number(c->count());
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        s += QStringLiteral(" [") + b->text() + u']' +
             (b->isChecked() ? QStringLiteral(" ticked") : QString());
    else if (auto* list = qobject_cast<const QListWidget*>(w)) {
        s += QStringLiteral(" rows ") + tk::list_rows(list).join(u'|');
        QStringList selected;
        for (const QListWidgetItem* it : list->selectedItems())
            selected << it->text();
        s += QStringLiteral(" selected ") + selected.join(u'|');
    } else if (auto* text = qobject_cast<const tk::TextList*>(w)) {
        s += QStringLiteral(" rows ") + tk::list_rows(text).join(u'|');
        QStringList selected;
        for (int k = 0; k < text->count(); ++k)
            if (text->row_selected(k))
                selected << text->row(k);
        s += QStringLiteral(" selected ") + selected.join(u'|');
    }
    return s;
}

// Every named control of the window, in creation order; `except` is left out
// (the control whose own tick or selection a click is expected to change).
inline QStringList window_state(const QWidget* window, const QString& except = {}) {
    QStringList out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_")) ||
            w->objectName() == except)
            continue;
        out << control_state(w);
    }
    return out;
}

} // namespace test
