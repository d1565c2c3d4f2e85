#pragma once

#include <QString>
#include <QStringView>

namespace tk {

// Text that comes from outside the program (typed, pasted, read from the
// database or the disk) is never drawn or printed raw: a control character
// could clear a terminal or break a row in two, a direction override could make
// "evil\u202Etxt.exe" read as a text file.

// C0 (U+0000 to U+001F), DEL and C1 (U+0080 to U+009F).
bool is_control(char16_t c);
// Whether a text holds a control character or half a surrogate pair: what no
// login or password may hold.
bool holds_control_characters(QStringView text);
// The text without its control characters and unpaired surrogate halves, as a
// login or password box keeps what is typed or pasted into it.
QString without_control_characters(QStringView text);

// The text as a window draws it: C0 and DEL as their control pictures (U+2400
// to U+2421), and C1, direction controls, line and paragraph separators,
// invisible marks and unpaired surrogate halves as "⟨U+202E⟩". Every other
// character, pairs included, is kept.
QString visible_text(QStringView text);
// The text as a terminal may be given it: backslash doubled, \t \n \r, \0, \xHH
// for the rest of C0 and DEL, \uHHHH for what visible_text brackets.
QString escaped_text(QStringView text);

} // namespace tk
