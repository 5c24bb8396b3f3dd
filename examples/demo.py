"""Orvantis demo: what the package holds.

Run with `make demo`.
"""

import orvantis
from orvantis import _orvantis


def main():
    print(f"orvantis: native module {_orvantis.__name__}")
    print(f"thread pool: {orvantis.get_thread_count()} threads")
    for name in _orvantis.__all__:
        obj = getattr(_orvantis, name)
        members = getattr(obj, "__all__", None)
        if members is None:
            print(f"  {name}()")
        else:
            print(f"  {name}: {', '.join(members) if members else '(nothing yet)'}")


if __name__ == "__main__":
    main()
