/*
 * Builds the Address Book panel from nested frames and keeps its search controls enabled or
 * disabled together. The controls are reached by name: build names them, search_controls repeats
 * the names of the search box and its options, and both build and the click handler walk that
 * list. A control renamed in one place must be renamed in the other. The search part starts
 * disabled, and a click on chk_search then sets its state.
 */
#include "book/carnet.h"

#include "shell/window_stack.h"
#include "toolkit/controls.h"

namespace book {
namespace {

// The search box and the nine options, in the order the Search box switches them.
constexpr const char* search_controls[] = {"txt_search", "rdo_FRN", "rdo_LSN", "rdo_ADR",
                                           "rdo_ZPC",    "rdo_CTY", "rdo_PHN", "rdo_EML",
                                           "rdo_FAX",    "rdo_SIT"};

} // namespace

// The size follows from the frames: 120 + 3975 + 120 = 4215 across, and Frame2's bottom, 7680 +
// 855, plus 120 gives 8655 down.
Carnet::Carnet() : tk::Form(QStringLiteral("carnet"), QStringLiteral("Address Book"), 4215, 8655) {}

Carnet& carnet() {
    return tk::single_form<Carnet>();
}

void Carnet::build(QWidget* window) {
    QWidget* f1 = tk::frame(window, QStringLiteral("Frame1"), QStringLiteral("Informations"),
                            {120, 120, 3975, 7455});

    // One row of the form, a label and its input sharing the same top. Positions count from the
    // enclosing frame, so inputs end at 1080 + 2775 = 3855, 120 short of Frame1's width.
    struct field {
        const char* label;
        const char* caption;
        const char* box;
        const char* text;
        int top;
    };
    for (const field& f : {field{"Label1", "First Name :", "txt_fname", "Text1", 360},
                           field{"Label2", "Last Name :", "txt_lname", "Text2", 840},
                           field{"Label3", "Address :", "txt_adr", "Text3", 1320},
                           field{"Label4", "Zip Code :", "txt_cp", "Text4", 1800},
                           field{"Label5", "City :", "txt_ville", "Text5", 2280}}) {
        tk::label(f1, QString::fromLatin1(f.label), QString::fromLatin1(f.caption),
                  {120, f.top, 855, 255});
        tk::text_box(f1, QString::fromLatin1(f.box), QString::fromLatin1(f.text),
                     {1080, f.top, 2775, 285});
    }
    // Tops carry on the 480 step of the text boxes, from 2280 to 2760. Rows are listed in screen
    // order, which is why Label8 comes before Label7.
    for (const field& f : {field{"Label6", "Phone :", "cmb_phone", "Combo1", 2760},
                           field{"Label8", "Fax :", "cmb_fax", "Combo4", 3240},
                           field{"Label7", "E-Mail :", "cmb_mail", "Combo2", 3720},
                           field{"Label9", "Site :", "cmb_site", "Combo1", 4200}}) {
        tk::label(f1, QString::fromLatin1(f.label), QString::fromLatin1(f.caption),
                  {120, f.top, 855, 255});
        tk::combo(f1, QString::fromLatin1(f.box), QString::fromLatin1(f.text),
                  {1080, f.top, 2775, 315}, true);
    }
    tk::combo(f1, QStringLiteral("cmb_num"), QString(), {120, 4680, 3735, 315}, false);

    auto* chk_search = tk::check_box(f1, QStringLiteral("chk_search"), QStringLiteral("Search"),
                                     {2880, 5160, 855, 255});
    // clicked comes from the user's clicks, not from setChecked(), so code that ticks the box
    // itself must also call the handler.
    connect(chk_search, &QCheckBox::clicked, this, &Carnet::chk_search_Click);

    QWidget* f3 = tk::frame(f1, QStringLiteral("Frame3"), QStringLiteral("Search Option"),
                            {240, 5520, 3495, 1695});
    tk::text_box(f3, QStringLiteral("txt_search"), QStringLiteral("Text1"), {120, 240, 3255, 285});
    // Options stand in three columns, at 120, 1320 and 2520, and three rows, at 600, 960 and 1320.
    // The last column ends at 2520 + 855 = 3375, level with the right edge of txt_search.
    struct choice {
        const char* name;
        const char* caption;
        int left, top, width;
    };
    // Sharing Frame3 makes the nine one exclusive group.
    for (const choice& c :
         {choice{"rdo_FRN", "First Name", 120, 600, 1095},
          choice{"rdo_LSN", "Last Name", 120, 960, 1095},
          choice{"rdo_ADR", "Adress", 120, 1320, 1095},
          choice{"rdo_ZPC", "Zip Code", 1320, 600, 975}, choice{"rdo_CTY", "City", 1320, 960, 975},
          choice{"rdo_PHN", "Phone", 1320, 1320, 855}, choice{"rdo_EML", "E-Mail", 2520, 600, 855},
          choice{"rdo_FAX", "Fax", 2520, 960, 855}, choice{"rdo_SIT", "Site", 2520, 1320, 855}})
        tk::option(f3, QString::fromLatin1(c.name), QString::fromLatin1(c.caption),
                   {c.left, c.top, c.width, 255});
    // These lookups need the options above to exist already, as their results are used without a
    // null test. First Name is selected before the disabling, which keeps the selection, so one
    // option is already chosen when the search is switched on.
    f3->findChild<QRadioButton*>(QStringLiteral("rdo_FRN"))->setChecked(true);
    for (const char* name : search_controls)
        f3->findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(false);

    QWidget* f2 = tk::frame(window, QStringLiteral("Frame2"), QStringLiteral("Configuration"),
                            {120, 7680, 3975, 855});
    tk::button(f2, QStringLiteral("cmd_save"), QStringLiteral("Save"), {120, 360, 735, 255});
    tk::button(f2, QStringLiteral("cmd_new"), QStringLiteral("New"), {960, 360, 855, 255});
    tk::button(f2, QStringLiteral("cmd_del"), QStringLiteral("Delete"), {1920, 360, 855, 255});
    tk::check_box(f2, QStringLiteral("chk_prv"), QStringLiteral("Private"), {3000, 360, 855, 255});
}

// Loading only brings the panel in; no field is filled here.
void Carnet::on_load() {
    shell::slide_in_panel();
}

// Only a ticked box switches the search on; any other state switches it off.
// The text and the selected option are left as they are.
void Carnet::chk_search_Click() {
    // The state is compared in full because isChecked() would also be true for a partly ticked
    // box.
    const bool on = control<QCheckBox>(QStringLiteral("chk_search"))->checkState() == Qt::Checked;
    for (const char* name : search_controls)
        control<QWidget>(QString::fromLatin1(name))->setEnabled(on);
}

} // namespace book
