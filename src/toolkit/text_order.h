#pragma once

#include <QString>
#include <QStringList>

namespace tk {

// The order in which sorted lists and folder listings read, as a person reads:
// without regard to case first ("anna" before "Bob"), then by character code
// ("Bob" before "bob").
bool text_less(const QString& a, const QString& b);

// Sorts texts into that order. The same order as text_less, but each text is
// folded once instead of at every comparison, which matters for long lists.
void sort_texts(QStringList& texts);

} // namespace tk
