/*
 * Builds the argument slots of one call: positional arguments fill the first slots in order, then
 * keyword arguments fill slots by name, and an excess, unknown, repeated or missing argument
 * raises TypeError worded like the interpreter's own messages.
 */
#include "src/bindings/kit/args.h"

namespace orv::kit {

namespace {

std::string quoted_list(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Joins names in Python's style: one name gives 'a', two give 'a' and 'b', three give 'a',
    // 'b', and 'c'.
    if (i > 0) out += (i + 1 == names.size()) ? (names.size() > 2 ? ", and " : " and ") : ", ";
    out += "'" + names[i] + "'";
  }
  return out;
}

}  // namespace

Args::Args(std::string qualname, const std::vector<const char*>& names, std::size_t required,
           const py::args& args, const py::kwargs& kwargs)
    : names_(names), slots_(names.size()) {
  std::size_t npos = args.size();
  if (npos > names.size()) {
    std::string n = std::to_string(names.size());
    // With 3 names, 1 required and 4 given, the message reads "Foo() takes from 1 to 3 positional
    // arguments but 4 were given".
    throw type_error(qualname + "() takes " + (required < names.size() ? "from " + std::to_string(required) + " to " : "") +
                     n + " positional argument" + (names.size() == 1 ? "" : "s") + " but " +
                     std::to_string(npos) + (npos == 1 ? " was" : " were") + " given");
  }
  for (std::size_t i = 0; i < npos; ++i) slots_[i] = args[i];
  for (auto item : kwargs) {
    std::string key = py::str(item.first);
    std::size_t i = 0;
    while (i < names.size() && key != names[i]) ++i;
    if (i == names.size())
      throw type_error(qualname + "() got an unexpected keyword argument '" + key + "'");
    // A keyword whose slot a positional argument already filled is a duplicate.
    if (slots_[i].ptr() != nullptr)
      throw type_error(qualname + "() got multiple values for argument '" + key + "'");
    slots_[i] = item.second;
  }
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < required; ++i)
    if (slots_[i].ptr() == nullptr) missing.emplace_back(names[i]);
  if (!missing.empty()) {
    throw type_error(qualname + "() missing " + std::to_string(missing.size()) + " required positional argument" +
                     (missing.size() == 1 ? "" : "s") + ": " + quoted_list(missing));
  }
}

}  // namespace orv::kit
