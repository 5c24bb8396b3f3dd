/*
 * Exposes the pool size to Python: reading it creates the pool at the default size if absent, and
 * setting it builds the pool once, raising the error text if the pool already exists.
 */
#include "src/lib/python/thread_count.h"

#include "src/bindings/kit/kit.h"
#include "src/lib/thread_pool.h"

namespace orv {

void register_thread_count_functions(pybind11::module_& m) {
  kit::add_function(m, "get_thread_count", "get_thread_count()", {}, 0,
                    [](kit::Args&) { return pool::thread_count(); });
  kit::add_function(m, "set_thread_count", "set_thread_count(count)", {"count"}, 1,
                    [](kit::Args& a) {
                      auto count = a.get<unsigned long long>(0);
                      // A count of 0 asks for the default size.
                      if (auto e = pool::build_global(static_cast<std::size_t>(count)))
                        throw kit::unwrap_failed(*e);
                    });
}

}  // namespace orv
