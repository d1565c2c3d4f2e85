#include "book/configcompte.h"

#include "files/addftp.h"
#include "shell/window_stack.h"
#include "store/loads.h"
#include "store/tables.h"
#include "toolkit/controls.h"

namespace book {
namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The four lists of the FTP and Adress Book frames: several rows selectable,
// a row's text can be dragged out, nothing can be dropped. They stay empty.
constexpr tk::list_options side_list{
    .sorted = false, .extended_selection = true, .columns = false, .drag_out = true};

} // namespace

Configcompte::Configcompte()
    : tk::Form(QStringLiteral("configcompte"), QStringLiteral("Configuration"), 11055, 5910) {}

Configcompte& configcompte() {
    return tk::single_form<Configcompte>();
}

void Configcompte::build(QWidget* window) {
    QWidget* f1 = tk::frame(window, s("Frame1"), s("Access Right"), {120, 120, 2175, 5655});
    auto* lst_cmpt = tk::list(f1, s("lst_cmpt"), {120, 240, 1935, 3765}, {.sorted = true});
    tk::add_row(lst_cmpt, s("lst_cmpt"));

    QWidget* f2 = tk::frame(f1, s("Frame2"), s("FTP"), {120, 4200, 1935, 615});
    tk::check_box(f2, s("Check1"), s("Public"), {120, 240, 735, 255});
    tk::check_box(f2, s("Check2"), s("Private"), {960, 240, 855, 255});
    QWidget* f3 = tk::frame(f1, s("Frame3"), s("Adress Book"), {120, 4920, 1935, 615});
    tk::check_box(f3, s("Check3"), s("Public"), {120, 240, 735, 255});
    tk::check_box(f3, s("Check4"), s("Private"), {960, 240, 855, 255});

    QWidget* f4 = tk::frame(window, s("Frame4"), s("FTP"), {2400, 120, 4215, 5655});
    tk::label(f4, s("Label1"), s("Public :"), {240, 240, 615, 255});
    tk::label(f4, s("Label2"), s("Private :"), {2280, 240, 615, 255});
    tk::list(f4, s("List2"), {120, 480, 1935, 4545}, side_list);
    tk::list(f4, s("List3"), {2160, 480, 1935, 4545}, side_list);
    auto* command1 = tk::button(f4, s("Command1"), s("Add / Configure"), {120, 5280, 1575, 255});
    connect(command1, &QPushButton::clicked, this, &Configcompte::Command1_Click);
    tk::button(f4, s("Command2"), s("Delete"), {1920, 5280, 1095, 255});

    QWidget* f5 = tk::frame(window, s("Frame5"), s("Adress Book"), {6720, 120, 4215, 5655});
    tk::label(f5, s("Label3"), s("Public :"), {240, 240, 615, 255});
    tk::label(f5, s("Label4"), s("Private :"), {2280, 240, 615, 255});
    tk::list(f5, s("List4"), {120, 480, 1935, 4545}, side_list);
    tk::list(f5, s("List5"), {2160, 480, 1935, 4545}, side_list);
    tk::button(f5, s("Command4"), s("Configure"), {120, 5280, 1335, 255});
    tk::button(f5, s("Command5"), s("Delete"), {1560, 5280, 1215, 255});
    tk::button(f5, s("Command6"), s("New"), {3000, 5280, 1095, 255});
}

void Configcompte::on_load() {
    store::load_comptes();
    auto* lst_cmpt = control<QListWidget>(s("lst_cmpt"));
    // Each login as its 50-character field reads; the list sorts them among
    // the design row, all in one sort.
    const int n = store::nb_compte();
    QStringList logins;
    logins.reserve(n);
    for (int r = 0; r < n; ++r)
        logins.append(store::tab_compte.row(r).loggin);
    tk::add_rows(lst_cmpt, logins);
    shell::slide_in_dialog();
}

void Configcompte::Command1_Click() {
    files::addftp().load();
}

} // namespace book
