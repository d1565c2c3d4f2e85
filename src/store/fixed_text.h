#pragma once

#include <QString>

namespace store {

// Widths of the fixed-width text fields, in UTF-16 code units.
inline constexpr int login_width = 50;
inline constexpr int pwd_width = 25;
inline constexpr int address_width = 255;
inline constexpr int name_width = 255; // an FTP site's name
inline constexpr int person_name_width = 50;
inline constexpr int zip_width = 6;
inline constexpr int city_width = 255;

// A value brought to a field of the given width: a shorter value is filled up
// with spaces on the right, a longer one keeps its first `width` code units.
// A cut never splits a surrogate pair: it stops before the pair and fills with
// spaces, so the result is always exactly `width` long.
QString fixed(const QString& value, int width);

// A login in its 50-unit form, the one every login is stored, listed and
// compared in; a login already in it is returned as it is.
QString fixed_login(const QString& login);

} // namespace store
