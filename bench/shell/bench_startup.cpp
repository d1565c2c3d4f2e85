// Start-up time (process start to the first window shown) and resident memory
// of the idle program, beside the least Qt Widgets program that shows the same
// toolbar (a frameless window with the four captioned buttons), interleaved in
// the same run, on an X server of the benchmark's own (Xvfb, no TCP).

#include "store/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <unistd.h>
#include <vector>

namespace {

// One run of one program. Either figure stays at -1 when the program never printed it.
struct sample {
    double ms;
    long rss_kib;
};

// Runs the program once and reads its standard output line by line: "shown" stops the clock,
// "rss_kib 51200" gives 51200. A program that cannot start leaves the loop at once with both
// figures at -1.
sample run_once(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    // Started before the process, so that the time includes its creation and loading.
    clock.start();
    p.start(program, args);
    double shown_ms = -1;
    long rss = -1;
    QByteArray pending;
    // Output can still be buffered once the process has ended, so the loop runs until both are
    // done.
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(100);
        pending += p.readAll();
        qsizetype nl;
        // A read may end in the middle of a line; the rest stays in pending until its newline
        // arrives.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line == "shown")
                shown_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            else if (line.startsWith("rss_kib "))
                rss = line.mid(8).toLong();
        }
        // A program that hangs is killed after 30 s; what it had printed by then still counts.
        if (clock.elapsed() > 30000) {
            p.kill();
            break;
        }
    }
    p.waitForFinished();
    return {shown_ms, rss};
}

struct summary {
    double ms, low, high; // the median start-up and the range of the runs
    long rss_kib;         // the median resident memory
};

// Sorts its own copy twice, so the two medians may come from different runs. With 15 runs the
// index is 7, the middle one; v must not be empty.
summary median(std::vector<sample> v) {
    std::sort(v.begin(), v.end(), [](auto a, auto b) { return a.ms < b.ms; });
    summary m{v[v.size() / 2].ms, v.front().ms, v.back().ms, 0};
    std::sort(v.begin(), v.end(), [](auto a, auto b) { return a.rss_kib < b.rss_kib; });
    m.rss_kib = v[v.size() / 2].rss_kib;
    return m;
}

// Starts Xvfb on a free display it picks itself; its number, or empty.
QString start_xvfb(QProcess& x) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    x.setProgram(QStringLiteral("Xvfb"));
    x.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // Runs in the child before Xvfb starts: only the write end, whose number is on the command
    // line, has to stay open there.
    x.setChildProcessModifier([fd = fds[0]] { ::close(fd); });
    x.start();
    ::close(fds[1]);
    QByteArray number;
    char c;
    // Blocks until Xvfb has written its number and a newline. With the parent's write end closed,
    // an Xvfb that fails ends the read too, and the number stays empty.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    return QString::fromLatin1(number.trimmed());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QProcess xvfb;
    const QString display = start_xvfb(xvfb);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir tmp;
    const QString db = tmp.filePath(QStringLiteral("bdd.db"));
    // Made once, before the runs, so that no start-up time includes creating it.
    if (const tk::result made = store::create_database(db); !made.ok) {
        std::fprintf(stderr, "cannot create the benchmark database: %s\n", qPrintable(made.error));
        return 1;
    }
    constexpr int runs = 15;
    std::vector<sample> dockel, minimal;
    for (int k = 0; k < runs; ++k) {
        // Interleaved, the one that goes first alternating.
        if (k % 2 == 0) {
            dockel.push_back(run_once(dir + QStringLiteral("/startup_probe_dockel"), {db}, env));
            minimal.push_back(run_once(dir + QStringLiteral("/startup_probe_minimal"), {}, env));
        } else {
            minimal.push_back(run_once(dir + QStringLiteral("/startup_probe_minimal"), {}, env));
            dockel.push_back(run_once(dir + QStringLiteral("/startup_probe_dockel"), {db}, env));
        }
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    const summary d = median(dockel), m = median(minimal);
    // A run without "shown" has -1 ms and sorts first, so low alone reveals a single failure among
    // the 15.
    if (d.low < 0 || m.low < 0) {
        std::fprintf(stderr, "a probe never showed its window\n");
        return 1;
    }
    // The verdicts compare the unrounded ratios: 1.304 prints as 1.30 and is still NOT MET.
    const double ratio = d.ms / m.ms;
    const double memory = static_cast<double>(d.rss_kib) / static_cast<double>(m.rss_kib);
    std::printf("on Xvfb, medians of %d interleaved runs [range]\n", runs);
    std::printf("start-up to toolbar shown: dockel %.1f ms [%.1f-%.1f], minimal toolbar of four "
                "buttons %.1f ms [%.1f-%.1f], ratio %.2f (limit 1.30): %s\n",
                d.ms, d.low, d.high, m.ms, m.low, m.high, ratio, ratio <= 1.3 ? "met" : "NOT MET");
    std::printf("resident memory when idle: dockel %ld KiB, minimal toolbar %ld KiB, ratio %.2f "
                "(limit 1.30): %s\n",
                d.rss_kib, m.rss_kib, memory, memory <= 1.3 ? "met" : "NOT MET");
    return ratio <= 1.3 && memory <= 1.3 ? 0 : 1;
}
