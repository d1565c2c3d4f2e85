/*
 * Builds the configuration dialog and fills its account list from the shared table
 * store::tab_compte. On loading, the account directory is read again, the logins are merged into
 * lst_cmpt, and only then does the dialog slide in. The FTP and Adress Book frames are laid out
 * alike, each with two lists side by side. One button is connected, and it opens the site dialog.
 */
#include "book/configcompte.h"

#include "files/addftp.h"
#include "shell/window_stack.h"
#include "store/loads.h"
#include "store/tables.h"
#include "toolkit/controls.h"
#include "toolkit/text_list.h"

namespace book {
namespace {

// The four lists of the FTP and Adress Book frames: several rows selectable,
// a row's text can be dragged out, nothing can be dropped. They stay empty.
constexpr tk::list_options side_list{
    .sorted = false, .extended_selection = true, .columns = false, .drag_out = true};

} // namespace

// The width is the three frames with their gaps: 120 + 2175 + 105 + 4215 + 105 + 4215 + 120 =
// 11055.
Configcompte::Configcompte()
    : tk::Form(QStringLiteral("configcompte"), QStringLiteral("Configuration"), 11055, 5910) {}

Configcompte& configcompte() {
    return tk::single_form<Configcompte>();
}

void Configcompte::build(QWidget* window) {
    QWidget* f1 = tk::frame(window, QStringLiteral("Frame1"), QStringLiteral("Access Right"),
                            {120, 120, 2175, 5655});
    // Its rows may be a million logins: a list over the texts, not a row object each.
    auto* lst_cmpt =
        tk::text_list(f1, QStringLiteral("lst_cmpt"), {120, 240, 1935, 3765}, {.sorted = true});
    // This row is kept when the accounts arrive, since list_accounts starts from the rows present;
    // it is sorted among the logins.
    tk::add_row(lst_cmpt, QStringLiteral("lst_cmpt"));

    QWidget* f2 =
        tk::frame(f1, QStringLiteral("Frame2"), QStringLiteral("FTP"), {120, 4200, 1935, 615});
    tk::check_box(f2, QStringLiteral("Check1"), QStringLiteral("Public"), {120, 240, 735, 255});
    tk::check_box(f2, QStringLiteral("Check2"), QStringLiteral("Private"), {960, 240, 855, 255});
    QWidget* f3 = tk::frame(f1, QStringLiteral("Frame3"), QStringLiteral("Adress Book"),
                            {120, 4920, 1935, 615});
    tk::check_box(f3, QStringLiteral("Check3"), QStringLiteral("Public"), {120, 240, 735, 255});
    tk::check_box(f3, QStringLiteral("Check4"), QStringLiteral("Private"), {960, 240, 855, 255});

    // Positions inside count from this frame: the left list ends at 120 + 1935 = 2055 and the
    // right one starts at 2160. Frame5 repeats the same list positions, so a change to one frame
    // calls for the same change to the other.
    QWidget* f4 =
        tk::frame(window, QStringLiteral("Frame4"), QStringLiteral("FTP"), {2400, 120, 4215, 5655});
    tk::label(f4, QStringLiteral("Label1"), QStringLiteral("Public :"), {240, 240, 615, 255});
    tk::label(f4, QStringLiteral("Label2"), QStringLiteral("Private :"), {2280, 240, 615, 255});
    tk::list(f4, QStringLiteral("List2"), {120, 480, 1935, 4545}, side_list);
    tk::list(f4, QStringLiteral("List3"), {2160, 480, 1935, 4545}, side_list);
    auto* command1 = tk::button(f4, QStringLiteral("Command1"), QStringLiteral("Add / Configure"),
                                {120, 5280, 1575, 255});
    connect(command1, &QPushButton::clicked, this, &Configcompte::Command1_Click);
    tk::button(f4, QStringLiteral("Command2"), QStringLiteral("Delete"), {1920, 5280, 1095, 255});

    QWidget* f5 = tk::frame(window, QStringLiteral("Frame5"), QStringLiteral("Adress Book"),
                            {6720, 120, 4215, 5655});
    tk::label(f5, QStringLiteral("Label3"), QStringLiteral("Public :"), {240, 240, 615, 255});
    tk::label(f5, QStringLiteral("Label4"), QStringLiteral("Private :"), {2280, 240, 615, 255});
    tk::list(f5, QStringLiteral("List4"), {120, 480, 1935, 4545}, side_list);
    tk::list(f5, QStringLiteral("List5"), {2160, 480, 1935, 4545}, side_list);
    tk::button(f5, QStringLiteral("Command4"), QStringLiteral("Configure"), {120, 5280, 1335, 255});
    tk::button(f5, QStringLiteral("Command5"), QStringLiteral("Delete"), {1560, 5280, 1215, 255});
    tk::button(f5, QStringLiteral("Command6"), QStringLiteral("New"), {3000, 5280, 1095, 255});
}

// The order matters: list_accounts reads tab_compte, so the reload has to come before it, and
// sliding in last brings up a list that is already filled.
void Configcompte::on_load() {
    store::load_comptes();
    list_accounts();
    shell::slide_in_dialog();
}

void Configcompte::list_accounts() {
    auto* lst_cmpt = control<tk::TextList>(QStringLiteral("lst_cmpt"));
    // Each login as its 50-character field reads, sorted among the rows the
    // list already holds (its design row), all in one sort of plain texts.
    QStringList rows = tk::list_rows(lst_cmpt);
    // Room for the present rows and all accounts is taken at once, so a long directory does not
    // make the list grow step by step. Rows are added, not replaced: one row and 3 accounts give
    // 4, and a second call on the same list would pass 7.
    rows.reserve(rows.size() + store::nb_compte());
    for (const store::compte_rec& r : store::tab_compte.rows())
        rows.append(r.loggin);
    // The texts are moved out, so rows must not be read after this call.
    tk::set_rows(lst_cmpt, std::move(rows));
}

// Nothing is passed to the site dialog, neither the selected account nor a row of the FTP lists.
void Configcompte::Command1_Click() {
    files::addftp().load();
}

} // namespace book
