"""Orvantis demo: what the package holds.

Run with `make demo`.
"""

import types

import orvantis
from orvantis import _orvantis


def main():
    print(f"orvantis: native module {_orvantis.__name__}")
    print(f"thread pool: {orvantis.get_thread_count()} threads")
    for name in _orvantis.__all__:
        obj = getattr(_orvantis, name)
        if not isinstance(obj, types.ModuleType):
            print(f"  {name}()")
            continue
        members = getattr(obj, "__all__", [])
        print(f"  {name}: {', '.join(members) if members else '(nothing yet)'}")


if __name__ == "__main__":
    main()
