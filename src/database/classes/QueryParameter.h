// The text of a DatabaseQuery's SQL with every "%1" replaced by its parameter,
// the parameter taken as data and never as SQL: inside a quoted literal its
// quote characters of that literal are doubled; anywhere else it must be a
// number or one plain name (letters, digits, "_"), as in ORDER BY %1.
#pragma once

#include <string>

// False when a "%1" outside a literal meets a parameter that is neither; the
// output is then incomplete and must not be run. Both texts are bytes of one
// encoding in which the quote characters are single ASCII bytes.
bool SubstituteQueryParameter(const std::string& sql, const std::string& parameter, std::string* out);
