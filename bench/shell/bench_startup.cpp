// Start-up time (process start to the first window shown) and resident memory
// of the idle program, beside the least Qt Widgets program that shows one
// frameless window, measured in the same run.

#include "store/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct sample {
    double ms;
    long rss_kib;
};

sample run_once(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    double shown_ms = -1;
    long rss = -1;
    QByteArray pending;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(100);
        pending += p.readAll();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line == "shown")
                shown_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            else if (line.startsWith("rss_kib "))
                rss = line.mid(8).toLong();
        }
        if (clock.elapsed() > 30000) {
            p.kill();
            break;
        }
    }
    p.waitForFinished();
    return {shown_ms, rss};
}

sample median(std::vector<sample> v) {
    std::sort(v.begin(), v.end(), [](auto a, auto b) { return a.ms < b.ms; });
    sample m = v[v.size() / 2];
    std::sort(v.begin(), v.end(), [](auto a, auto b) { return a.rss_kib < b.rss_kib; });
    m.rss_kib = v[v.size() / 2].rss_kib;
    return m;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir tmp;
    const QString db = tmp.filePath(QStringLiteral("bdd.db"));
    if (const QString err = store::create_database(db); !err.isEmpty()) {
        std::fprintf(stderr, "cannot create the benchmark database: %s\n", qPrintable(err));
        return 1;
    }
    constexpr int runs = 15;
    std::vector<sample> dockel, minimal;
    for (int k = 0; k < runs; ++k) {
        dockel.push_back(run_once(dir + QStringLiteral("/startup_probe_dockel"), {db}));
        minimal.push_back(run_once(dir + QStringLiteral("/startup_probe_minimal"), {}));
    }
    const sample d = median(dockel), m = median(minimal);
    if (d.ms < 0 || m.ms < 0) {
        std::fprintf(stderr, "a probe never showed its window\n");
        return 1;
    }
    std::printf(
        "start-up to toolbar shown (median of %d): dockel %.1f ms, minimal Qt window %.1f ms, "
        "ratio %.2f (limit 1.30)\n",
        runs, d.ms, m.ms, d.ms / m.ms);
    std::printf("resident memory when idle: dockel %ld KiB, minimal Qt window %ld KiB, ratio %.2f "
                "(limit 1.30)\n",
                d.rss_kib, m.rss_kib,
                static_cast<double>(d.rss_kib) / static_cast<double>(m.rss_kib));
    return 0;
}
