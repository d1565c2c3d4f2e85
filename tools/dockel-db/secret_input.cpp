#include "secret_input.h"

#include <QStringDecoder>

#include <sodium.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace dockel_db {
namespace {

// Far more than 25 characters of any script; a longer line is still read to
// its end so that the length check can refuse it.
constexpr size_t line_max = 1024;

struct line {
    char bytes[line_max];
    size_t size = 0;
    bool too_long = false;
    bool ended = false; // a newline or at least one byte before end of input
    ~line() { sodium_memzero(bytes, sizeof bytes); }
};

void read_line(line& out) {
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        out.ended = true;
        if (c == '\n')
            break;
        if (out.size < line_max)
            out.bytes[out.size++] = c;
        else
            out.too_long = true;
    }
    sodium_memzero(&c, sizeof c);
    if (out.size > 0 && out.bytes[out.size - 1] == '\r')
        --out.size;
}

// The line as text, or an error: bytes that are not UTF-8 would become U+FFFD,
// making two different passwords one, and a NUL would make one nobody can type.
secret text_of(const line& l) {
    secret s;
    if (l.too_long) {
        s.text = QString(static_cast<qsizetype>(line_max), u'x'); // long enough to be refused
        s.ok = true;
        return s;
    }
    if (std::memchr(l.bytes, 0, l.size)) {
        s.error = QStringLiteral("the password holds a NUL");
        return s;
    }
    const QByteArrayView raw(l.bytes, static_cast<qsizetype>(l.size));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    s.text = utf8.decode(raw);
    // A sequence cut at the end is no error to the decoder, only a text that
    // does not give the bytes back.
    QByteArray again = s.text.toUtf8();
    const bool same = again == raw;
    sodium_memzero(again.data(), static_cast<size_t>(again.size()));
    if (utf8.hasError() || !same) {
        wipe(s.text);
        s.error = QStringLiteral("the password is not valid UTF-8");
        return s;
    }
    s.ok = true;
    return s;
}

// The terminal's settings while echo is off, put back if the user interrupts.
termios saved_terminal;

void restore_and_reraise(int sig) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void read_without_echo(const char* prompt, line& out) {
    termios quiet{};
    const bool is_terminal = ::tcgetattr(STDIN_FILENO, &saved_terminal) == 0;
    if (is_terminal) {
        quiet = saved_terminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        std::signal(SIGINT, restore_and_reraise);
        std::signal(SIGTERM, restore_and_reraise);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // The prompt shows only once echo is off: an answer typed at the prompt is
    // neither echoed nor dropped by the flush above.
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    read_line(out);
    if (is_terminal) {
        // Put back without a flush, so that what is typed next is kept.
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    std::fprintf(stderr, "\n");
}

} // namespace

void wipe(QString& text) {
    if (!text.isEmpty())
        sodium_memzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

secret read_secret(const char* prompt) {
    secret s;
    if (!::isatty(STDIN_FILENO)) {
        line l;
        read_line(l);
        if (!l.ended) {
            s.error = QStringLiteral("no password on standard input");
            return s;
        }
        return text_of(l);
    }
    line first, again;
    read_without_echo(prompt, first);
    read_without_echo("Again: ", again);
    if (first.too_long != again.too_long || first.size != again.size ||
        sodium_memcmp(first.bytes, again.bytes, first.size) != 0) {
        s.error = QStringLiteral("the two passwords typed differ");
        return s;
    }
    return text_of(first);
}

} // namespace dockel_db
