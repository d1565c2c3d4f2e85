#pragma once

#include "toolkit/form.h"

namespace book {

// The Address Book panel: the fields of one contact, a search box with nine
// search options that the "Search" box switches on and off, and Save, New,
// Delete and Private. Nothing on it reads or writes the tables or the database.
class Carnet : public tk::Form {
    Q_OBJECT
public:
    Carnet();

protected:
    void build(QWidget* window) override;
    void on_load() override;

private:
    void chk_search_Click();
};

Carnet& carnet();

} // namespace book
