// The FTP panel reading folders of 1k to 1M files (and a folder for every
// hundred files), beside the best way to do the same work in the same run,
// interleaved: scan_folder beside one readdir pass that tells folders from
// files by d_type and sorts the names the same way; fill_file_list with its
// layout beside a QListView over a model of the same entries. Each checks that
// both sides give the same names and rows in the same order. Also the memory a
// listed entry takes beside the model over the entries. Limits: within 1.2x,
// linear growth, 1.5x memory. Run with QT_QPA_PLATFORM=offscreen.

#include "common/measure.h"
#include "files/file_system.h"
#include "files/ftp.h"
#include "files/posix_file_system.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/text_order.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The toolbar the panel stands above.
class Toolbar : public tk::Form {
public:
    Toolbar()
        : tk::Form(QStringLiteral("base"), QStringLiteral("Base"), 2775, 255,
                   tk::window_kind::toolbar) {}

protected:
    void build(QWidget*) override {}
};

bool make_folder(const std::string& root, long files) {
    if (::mkdir(root.c_str(), 0700) != 0)
        return false;
    for (long k = 0; k < files / 100; ++k)
        if (::mkdir((root + "/Folder " + std::to_string(k)).c_str(), 0700) != 0)
            return false;
    for (long k = 0; k < files; ++k) {
        // Names in both cases, so the order is not the codes'.
        const std::string name = (k % 3 ? "file_" : "File_") + std::to_string(k * 7919 % files);
        const int fd = ::open((root + '/' + name + ".txt").c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// The best reading of a folder: one readdir pass, the kind from d_type (a
// stat relative to the folder only for links and unknown types), names sorted.
void best_scan(const std::string& root, QStringList& dirs, QStringList& files) {
    dirs.clear();
    files.clear();
    DIR* d = ::opendir(root.c_str());
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, e->d_name, &st, 0) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            dirs.append(QString::fromUtf8(e->d_name));
        else if (type == DT_REG)
            files.append(QString::fromUtf8(e->d_name));
    }
    ::closedir(d);
    tk::sort_texts(dirs);
    tk::sort_texts(files);
}

// The rows of a folder made from its entries when they are shown, as a model.
class EntriesModel : public QAbstractListModel {
public:
    void set(QStringList entries, int dirs) {
        beginResetModel();
        entries_ = std::move(entries);
        dirs_ = dirs;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const int k = index.row();
        return (k <= dirs_ ? QStringLiteral("  ") : QStringLiteral("    ")) + entries_.at(k);
    }
    QStringList rows() const {
        QStringList out;
        for (int k = 0; k < rowCount(); ++k)
            out << data(index(k), Qt::DisplayRole).toString();
        return out;
    }

private:
    QStringList entries_;
    int dirs_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    Toolbar toolbar;
    toolbar.load();
    bench::series scan("scan_folder"), fill("fill_file_list with layout");
    double mem_ours = 0, mem_best = 0;
    long mem_n = 0;
    std::printf("medians of interleaved runs [range]; names and rows checked in order\n");
    for (long n : bench::sizes()) {
        const std::string root =
            QFile::encodeName(tmp.path()).toStdString() + "/big" + std::to_string(n);
        if (!make_folder(root, n)) {
            std::fprintf(stderr, "bench_files: cannot create the folder\n");
            return 1;
        }
        files::PosixFileSystem fs({{u'c', QByteArray::fromStdString(root)}}, u'c');
        files::set_file_system(&fs);
        files::Ftp& ftp = files::ftp();
        ftp.load(); // opens at c:, the big folder: a first read warms the caches
        auto* lst = ftp.control<QListWidget>(QStringLiteral("lst_FILE"));

        QStringList dirs, names;
        const auto [so, sb] = bench::interleaved(
            bench::runs_for(n), [&] { ftp.scan_folder(); }, [&] { best_scan(root, dirs, names); });
        if (ftp.entries.mid(1) != dirs + names || ftp.nb_dirs != dirs.size() ||
            ftp.nb_entries != n + n / 100) {
            std::fprintf(stderr, "bench_files: scan_folder and the best scan differ\n");
            return 1;
        }
        scan.add(n, so, sb);

        // The model view: the same kind of list, as large, also on screen.
        QWidget window;
        window.resize(ftp.widget()->size());
        auto* view = new QListView(&window);
        view->setGeometry(lst->geometry());
        view->setFlow(QListView::TopToBottom);
        view->setWrapping(true);
        view->setResizeMode(QListView::Adjust);
        view->setUniformItemSizes(true);
        view->setLayoutMode(QListView::Batched);
        view->setBatchSize(1000); // as the panel's list lays out
        view->setGridSize(lst->gridSize());
        EntriesModel model;
        view->setModel(&model);
        window.show();
        QStringList entries_copy = ftp.entries;
        const QStringList& entries = entries_copy;
        // A fill takes a few milliseconds at every size, most of it painting
        // the rows in view: many runs, so that the medians hold from one run
        // of the benchmark to the next.
        const int fill_runs = n <= 1000 ? 401 : n <= 10000 ? 201 : n <= 100000 ? 61 : 15;
        const auto [fo, fb] = bench::interleaved(
            fill_runs,
            [&] {
                ftp.fill_file_list();
                bench::settle(lst, int(lst->count())); // the list lays itself out
            },
            [&] {
                model.set(entries, ftp.nb_dirs);
                bench::settle(view, model.rowCount());
            });
        if (tk::list_rows(lst) != model.rows()) {
            std::fprintf(stderr, "bench_files: the panel's rows differ from the model's\n");
            return 1;
        }
        fill.add(n, fo, fb);

        if (n == 100000) {
            // Heap per listed entry: the panel's entries and rows, beside the
            // same entries under a model, each side measured from empty.
            lst->clear();
            ftp.entries = QStringList{ftp.entries.first()}; // its room counts too
            model.set({}, 0);
            entries_copy.clear();
            bench::settle(lst, 0);
            const double h0 = bench::heap_bytes();
            ftp.scan_folder();
            ftp.fill_file_list();
            bench::settle(lst, int(lst->count()));
            mem_ours = (bench::heap_bytes() - h0) / double(lst->count());
            lst->clear();
            ftp.entries.resize(1);
            bench::settle(lst, 0);
            dirs.clear();
            names.clear();
            const double h1 = bench::heap_bytes();
            best_scan(root, dirs, names);
            QStringList all{QStringLiteral(" \\..")};
            all.reserve(1 + dirs.size() + names.size());
            all.append(std::move(dirs));
            const int nd = int(all.size() - 1);
            all.append(std::move(names));
            model.set(std::move(all), nd);
            bench::settle(view, model.rowCount());
            mem_best = (bench::heap_bytes() - h1) / double(model.rowCount());
            mem_n = n;
        }
        tk::unload_all_forms();
        toolbar.load();
        files::set_file_system(nullptr);
    }
    const bool scan_ok = scan.report();
    const bool fill_ok = fill.report();
    bool mem_ok = true;
    if (mem_n)
        mem_ok = bench::report_memory((std::to_string(mem_n) + "-entry folder listed").c_str(),
                                      "B/entry", "model over the entries", mem_ours, mem_best);
    return scan_ok && fill_ok && mem_ok ? 0 : 1;
}
