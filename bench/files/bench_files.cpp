// The FTP panel reading a large folder (100,000 files and 1,000 folders): its
// scan_folder and fill_file_list beside a bare loop of the same directory reads
// and attribute queries and a bare list filled with the same rows. The panel
// should stay within 1.5 times the bare work. Run with QT_QPA_PLATFORM=offscreen.

#include "files/file_system.h"
#include "files/ftp.h"
#include "files/posix_file_system.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int files_count = 100000;
constexpr int folders_count = 1000;
constexpr int runs = 7;
constexpr double target = 1.5;

// The toolbar the panel stands above.
class Toolbar : public tk::Form {
public:
    Toolbar()
        : tk::Form(QStringLiteral("base"), QStringLiteral("Base"), 2775, 255,
                   tk::window_kind::toolbar) {}

protected:
    void build(QWidget*) override {}
};

bool make_folder(const std::string& root) {
    for (int k = 0; k < folders_count; ++k)
        if (::mkdir((root + "/folder " + std::to_string(k)).c_str(), 0700) != 0)
            return false;
    for (int k = 0; k < files_count; ++k) {
        const int fd = ::open((root + "/file_" + std::to_string(k) + ".txt").c_str(),
                              O_CREAT | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// The same reads without the panel: both passes over the folder, a stat of the
// full path of every name of the first, and the names taken as text.
qsizetype bare_scan(const std::string& root, QStringList& dirs, QStringList& files) {
    dirs.clear();
    files.clear();
    DIR* d = ::opendir(root.c_str());
    while (const dirent* e = ::readdir(d)) {
        struct stat st;
        const std::string path = root + '/' + e->d_name;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && e->d_name[0] != '.')
            dirs.append(QString::fromUtf8(e->d_name));
    }
    ::closedir(d);
    d = ::opendir(root.c_str());
    while (const dirent* e = ::readdir(d))
        if (e->d_type == DT_REG && e->d_name[0] != '.')
            files.append(QString::fromUtf8(e->d_name));
    ::closedir(d);
    return dirs.size() + files.size();
}

// The same rows made and put into a list of the same kind.
void bare_fill(QListWidget* list, const QStringList& dirs, const QStringList& files) {
    QStringList rows;
    rows.reserve(dirs.size() + files.size() + 1);
    rows.append(QStringLiteral("   \\.."));
    for (const QString& d : dirs)
        rows.append(QStringLiteral("  ") + d);
    for (const QString& f : files)
        rows.append(QStringLiteral("    ") + f);
    list->clear();
    list->addItems(rows);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::string root = QFile::encodeName(tmp.path()).toStdString() + "/big";
    ::mkdir(root.c_str(), 0700);
    std::printf("creating %d files and %d folders in %s ...\n", files_count, folders_count,
                root.c_str());
    if (!tmp.isValid() || !make_folder(root)) {
        std::fprintf(stderr, "bench_files: cannot create the folder\n");
        return 1;
    }

    files::PosixFileSystem fs({{QLatin1Char('c'), QByteArray::fromStdString(root)}},
                              QLatin1Char('c'));
    files::set_file_system(&fs);
    Toolbar toolbar;
    toolbar.load();
    files::Ftp& ftp = files::ftp();
    ftp.load(); // opens at c:, the big folder: a first read warms the caches
    auto* panel_list = ftp.control<QListWidget>(QStringLiteral("lst_FILE"));

    // The bare list: the same kind of control, as large, also on screen.
    QWidget bare_window;
    bare_window.resize(ftp.widget()->size());
    tk::ListBox* bare_list = tk::list(&bare_window, QStringLiteral("bare"), {120, 240, 3135, 5910},
                                      {.columns = true, .drag_out = true});
    bare_list->setGridSize(panel_list->gridSize());
    bare_window.show();

    QStringList dirs, files;
    std::vector<double> scan, fill, bare_s, bare_f;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        ftp.scan_folder();
        scan.push_back(ms(t));
        t.restart();
        ftp.fill_file_list();
        fill.push_back(ms(t));
        app.processEvents();

        t.restart();
        bare_scan(root, dirs, files);
        bare_s.push_back(ms(t));
        t.restart();
        bare_fill(bare_list, dirs, files);
        bare_f.push_back(ms(t));
        app.processEvents();
        if (panel_list->count() != bare_list->count() || ftp.nb_dirs != folders_count ||
            ftp.nb_entries != folders_count + files_count) {
            std::fprintf(stderr, "bench_files: the panel shows %d rows, the bare list %d\n",
                         static_cast<int>(panel_list->count()),
                         static_cast<int>(bare_list->count()));
            return 1;
        }
    }

    const double panel = median(scan) + median(fill);
    const double bare = median(bare_s) + median(bare_f);
    const double ratio = panel / bare;
    std::printf("folder of %d files and %d folders, median of %d runs\n", files_count,
                folders_count, runs);
    std::printf("  scan_folder     %8.1f ms   bare reads and queries %8.1f ms   (%.2fx)\n",
                median(scan), median(bare_s), median(scan) / median(bare_s));
    std::printf("  fill_file_list  %8.1f ms   bare list filled       %8.1f ms   (%.2fx)\n",
                median(fill), median(bare_f), median(fill) / median(bare_f));
    std::printf("  panel %.1f ms, bare %.1f ms: ratio %.2fx, target within %.1fx: %s\n", panel,
                bare, ratio, target, ratio <= target ? "met" : "NOT MET");
    tk::unload_all_forms();
    files::set_file_system(nullptr);
    return ratio <= target ? 0 : 2;
}
