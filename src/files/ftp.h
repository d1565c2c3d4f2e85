#pragma once

#include "toolkit/form.h"

#include <QPointer>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QListWidget;

namespace files {

// The FTP panel: its left half browses the folders of one local drive, its right
// half and the State frame hold the remote side's controls, which do nothing
// except open the site and rename dialogs.
class Ftp : public tk::Form {
    Q_OBJECT
public:
    Ftp();

    // The browser's state, set up afresh by every load. Entry 0 is the up entry,
    // entries 1 to nb_dirs the subfolders, nb_dirs + 1 to nb_entries the files.
    // Only the panel's handlers write it; tests and the benchmark read it.
    QStringList entries;
    QString cur_path;
    int nb_dirs = 0;
    int nb_entries = 0;

    // Goes to the root of the drive that `drive` shows.
    void reset_to_drive();
    // Reads the folder cur_path into entries, nb_dirs and nb_entries.
    void scan_folder();
    // Shows entries in lst_FILE and cur_path in the caption of Frame1.
    void fill_file_list();

protected:
    void build(QWidget* window) override;
    void on_load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lst_FILE_DblClick();

    QPointer<QGroupBox> frame1_;
    QPointer<QListWidget> lst_file_;
    QPointer<QComboBox> drive_;
};

Ftp& ftp();

// The caption of Frame1 for a folder: the whole path up to 35 characters, else
// "..." and its last 32 characters (31 when the 32nd from the end is the second
// half of a surrogate pair).
QString folder_caption(const QString& cur_path);

} // namespace files
