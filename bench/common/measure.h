#pragma once

// What every benchmark measures the same way: the program's path and the best
// way to do the same work run in turn (interleaved, so a busy moment of the
// machine falls on both), medians with their spread, the ratio, and the growth
// exponent of a path over sizes; memory as the heap bytes a structure holds.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

namespace bench {

struct timing {
    double median = 0, low = 0, high = 0; // ms: the median and the range of the runs
};

inline timing summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

inline double time_ms(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Runs both sides `runs` times, in turn, the side that goes first alternating.
inline std::pair<timing, timing> interleaved(int runs, const std::function<void()>& ours,
                                             const std::function<void()>& best) {
    std::vector<double> a, b;
    for (int k = 0; k < runs; ++k) {
        if (k % 2 == 0) {
            a.push_back(time_ms(ours));
            b.push_back(time_ms(best));
        } else {
            b.push_back(time_ms(best));
            a.push_back(time_ms(ours));
        }
    }
    return {summarise(a), summarise(b)};
}

// Lets a list view lay out all its rows (a batched layout goes on across
// several turns of the event loop): until its last row has a place, and its
// window has painted what changed. The paint is delivered here, or it would
// fall at the start of the next timed run, maybe the other side's.
template <class View> void settle(View* view, int rows) {
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents();
    while (rows > 0 && !view->visualRect(view->model()->index(rows - 1, 0)).isValid() &&
           t.elapsed() < 10000);
    QCoreApplication::sendPostedEvents(view->window(), QEvent::UpdateRequest);
}

// Heap bytes in use now, as malloc counts them (block overheads included), the
// large blocks it maps on their own among them.
inline double heap_bytes() {
    malloc_trim(0); // freed blocks handed back, so that they do not count
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// Prints the memory a structure holds per row beside its compact form and the
// limit of 1.5 times it; whether the limit is met.
inline bool report_memory(const char* what, const char* unit, const char* compact, double ours,
                          double best) {
    const bool ok = ours <= 1.5 * best;
    std::printf("memory, %s: %.0f %s, %s %.0f %s, ratio %.2f (limit 1.50): %s\n", what, ours, unit,
                compact, best, unit, ours / best, ok ? "met" : "NOT MET");
    return ok;
}

// The exponent k of time ~ n^k between the smallest and the largest size.
inline double growth(double n0, double t0, double n1, double t1) {
    return std::log(t1 / t0) / std::log(n1 / n0);
}

inline void print_row(const char* what, long n, const timing& ours, const timing& best) {
    std::printf("  %-28s n=%8ld  dockel %9.2f ms [%.2f-%.2f]  best %9.2f ms [%.2f-%.2f]  ratio "
                "%.2f\n",
                what, n, ours.median, ours.low, ours.high, best.median, best.low, best.high,
                ours.median / best.median);
    std::fflush(stdout);
}

// One path over several sizes: the ratio at each, the growth exponents, and
// the verdict against the limits (ratio within `limit`, growth close to linear,
// or flat when `flat` is set).
struct series {
    explicit series(const char* w, double l = 1.2, bool f = false) : what(w), limit(l), flat(f) {}
    const char* what;
    double limit;
    bool flat;
    std::vector<long> n;
    std::vector<timing> ours, best;

    void add(long size, const timing& o, const timing& b) {
        n.push_back(size);
        ours.push_back(o);
        best.push_back(b);
        print_row(what, size, o, b);
    }

    // True when every limit holds.
    bool report() const {
        const size_t last = n.size() - 1;
        const double worst = [&] {
            double w = 0;
            for (size_t k = 0; k < n.size(); ++k)
                w = std::max(w, ours[k].median / best[k].median);
            return w;
        }();
        const double g_ours =
            growth(double(n[0]), ours[0].median, double(n[last]), ours[last].median);
        const double g_best =
            growth(double(n[0]), best[0].median, double(n[last]), best[last].median);
        // Linear is an exponent of 1; flat is 0. Small sizes carry fixed costs,
        // so the exponent may fall below; above by more than 0.1 is not linear.
        // A path that must sort grows as n log n, like the best way of doing it:
        // it is held to the best side's exponent then.
        const double allowed = flat ? 0.1 : std::max(1.1, g_best + 0.1);
        // One size (BENCH_MAX set low) shows no growth.
        const bool ok = worst <= limit && (last == 0 || g_ours <= allowed);
        std::printf("%s: worst ratio %.2f (limit %.2f), growth %ld->%ld: dockel n^%.2f, best "
                    "n^%.2f (limit n^%.2f): %s\n",
                    what, worst, limit, n[0], n[last], g_ours, g_best, allowed,
                    ok ? "met" : "NOT MET");
        std::fflush(stdout);
        return ok;
    }
};

// Sizes from 1k to 1M; BENCH_MAX (a number of rows) stops earlier for a quick run.
inline std::vector<long> sizes() {
    std::vector<long> all{1000, 10000, 100000, 1000000};
    if (const char* max = std::getenv("BENCH_MAX")) {
        const long m = std::atol(max);
        std::erase_if(all, [m](long n) { return n > m; });
    }
    return all;
}

inline int runs_for(long n) {
    // Small sizes take a few milliseconds: more runs steady their medians. A
    // million rows take about a second a side, and on a shared machine a run
    // of them can take half as long again as the next (the memory they fill
    // is handed back and faulted in anew): seven runs, as for 100k.
    return n >= 100000 ? 7 : n >= 10000 ? 15 : 41;
}

} // namespace bench
