#include "files/ftp.h"

#include "files/addftp.h"
#include "files/file_system.h"
#include "files/rename.h"
#include "shell/window_stack.h"
#include "toolkit/controls.h"
#include "toolkit/screen.h"

#include <QEvent>

#include <algorithm>

namespace files {
namespace {

const QString up_entry = QStringLiteral(" \\..");

// A list whose rows flow into further columns, each as wide as the list, so a
// long name is cut at the column's edge rather than widening every column.
tk::ListBox* column_list(QWidget* parent, const QString& name, tk::twips_rect r) {
    tk::ListBox* l = tk::list(parent, name, r, {.columns = true, .drag_out = true});
    const int row_height = l->fontMetrics().height() + 2;
    l->setGridSize(QSize(tk::to_px(r.width) - 2 * l->frameWidth(), row_height));
    return l;
}

} // namespace

Ftp::Ftp() : tk::Form(QStringLiteral("ftp"), QStringLiteral("FTP"), 7455, 8295) {}

Ftp& ftp() {
    return tk::single_form<Ftp>();
}

QString folder_caption(const QString& cur_path) {
    if (cur_path.size() <= 35)
        return QStringLiteral("Files->") + cur_path;
    // Half a surrogate pair cannot be shown: a cut that would begin inside a
    // pair begins after it, as a fixed-width field stops before one.
    qsizetype from = cur_path.size() - 32;
    if (cur_path.at(from).isLowSurrogate() && cur_path.at(from - 1).isHighSurrogate())
        ++from;
    return QStringLiteral("Files->...") + cur_path.mid(from);
}

void Ftp::build(QWidget* w) {
    using tk::button;
    frame1_ = tk::frame(w, QStringLiteral("Frame1"), QStringLiteral("Local Files"),
                        {120, 120, 3375, 6735});
    lst_file_ = column_list(frame1_, QStringLiteral("lst_FILE"), {120, 240, 3135, 5910});
    lst_file_->viewport()->installEventFilter(this);
    drive_ = tk::combo(frame1_, QStringLiteral("drive"), {}, {120, 6240, 3135, 315}, false);
    // The drive list shows the process's current drive when it is created.
    FileSystem& fs = file_system();
    drive_->addItems(fs.drives());
    drive_->setCurrentIndex(std::max(0, drive_->findText(fs.current_drive())));
    connect(drive_, &QComboBox::currentIndexChanged, this, [this] { reset_to_drive(); });

    auto* frame2 = tk::frame(w, QStringLiteral("Frame2"), QStringLiteral("FTP Files"),
                             {3600, 120, 3735, 6735});
    column_list(frame2, QStringLiteral("lst_FTP"), {120, 240, 3495, 4350});
    auto* file = tk::frame(frame2, QStringLiteral("File"), QStringLiteral("File / Fold"),
                           {120, 4800, 3495, 615});
    button(file, QStringLiteral("Command1"), QStringLiteral("Delete"), {120, 240, 615, 255});
    auto* rename =
        button(file, QStringLiteral("Command2"), QStringLiteral("Rename"), {840, 240, 735, 255});
    button(file, QStringLiteral("Command3"), QStringLiteral("Cut"), {1680, 240, 375, 255});
    button(file, QStringLiteral("Command4"), QStringLiteral("Copy"), {2160, 240, 495, 255});
    button(file, QStringLiteral("Command5"), QStringLiteral("Paste"), {2760, 240, 615, 255});
    // Frame4 is only drawn behind the site controls, which belong to Frame2;
    // made first, it stays beneath them.
    tk::frame(frame2, QStringLiteral("Frame4"), QStringLiteral("FTP"), {120, 5520, 3495, 1095});
    tk::combo(frame2, QStringLiteral("cmb_selFTP"), {}, {240, 5760, 3255, 315}, false);
    auto* configure = button(frame2, QStringLiteral("btn_cfgFTP"),
                             QStringLiteral("Add / Configure"), {240, 6240, 1815, 255});
    button(frame2, QStringLiteral("btn_delFTP"), QStringLiteral("Delete"), {2160, 6240, 1335, 255});

    auto* frame3 =
        tk::frame(w, QStringLiteral("Frame3"), QStringLiteral("State"), {120, 6960, 7215, 1215});
    // The box holds "Text1" and a line break; the carriage return and line feed
    // become the one line break of the box's text, so it shows "Text1" and an
    // empty second line.
    tk::multi_line_box(frame3, QStringLiteral("txt_state"), QStringLiteral("Text1\r\n"),
                       {120, 240, 6975, 855}, true, false);

    connect(configure, &QPushButton::clicked, this, [] { addftp().load(); });
    connect(rename, &QPushButton::clicked, this, [] { rename_dialog().load(); });
}

void Ftp::on_load() {
    entries = QStringList(1);
    reset_to_drive();
    shell::slide_in_panel();
}

void Ftp::reset_to_drive() {
    entries[0] = up_entry;
    cur_path = drive_->currentText().left(2);
    scan_folder();
    fill_file_list();
}

void Ftp::scan_folder() {
    folder_names names = file_system().scan(cur_path);
    // Entries past nb_entries are never read; dropping them keeps the list short.
    entries.resize(1);
    entries.reserve(1 + names.folders.size() + names.files.size());
    entries.append(std::move(names.folders));
    nb_dirs = static_cast<int>(entries.size() - 1);
    entries.append(std::move(names.files));
    nb_entries = static_cast<int>(entries.size() - 1);
}

void Ftp::fill_file_list() {
    // The rows read the entries themselves: a long folder keeps one copy of a
    // name, and a refill costs little more than the rows it gains.
    tk::set_rows(lst_file_, entries.mid(0, nb_entries + 1), nb_dirs + 1, 2, 4);
    frame1_->setTitle(folder_caption(cur_path));
}

bool Ftp::eventFilter(QObject* watched, QEvent* event) {
    // The double-click acts on the selected row, wherever in the list it lands;
    // the list's own double-click handling (which would select the row under the
    // mouse) is not wanted.
    // The type is checked first: while the window is destroyed, its viewport
    // still sends events here after the list itself has gone.
    if (event->type() == QEvent::MouseButtonDblClick && lst_file_ &&
        watched == lst_file_->viewport()) {
        lst_FILE_DblClick();
        return true;
    }
    return tk::Form::eventFilter(watched, event);
}

void Ftp::lst_FILE_DblClick() {
    const QModelIndexList selected = lst_file_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const int k = selected.first().row();
    if (k == 0) {
        if (cur_path.size() > 2)
            cur_path.truncate(cur_path.lastIndexOf(u'\\'));
    } else if (k <= nb_dirs) {
        cur_path += u'\\' + entries.at(k);
    } else {
        return;
    }
    scan_folder();
    fill_file_list();
}

} // namespace files
