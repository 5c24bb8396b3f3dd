"""Builds the native module and the engine libraries with CMake and installs them as
orvantis/ and orvantis.libs/ (the native module finds the libraries through its run path
$ORIGIN/../orvantis.libs)."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).parent.resolve()


class CMakeBuild(build_ext):
    def run(self):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        subprocess.check_call(
            [
                "cmake", "-S", str(ROOT), "-B", str(build_dir),
                f"-DPython_EXECUTABLE={sys.executable}",
                "-DCMAKE_BUILD_TYPE=Release",
                "-DORV_BUILD_TESTS=OFF",
                "-DORV_BUILD_BENCH=OFF",
            ]
        )
        subprocess.check_call(["cmake", "--build", str(build_dir), "-j", str(os.cpu_count() or 2)])
        out = Path(self.build_lib).resolve()
        for name in ("orvantis", "orvantis.libs"):
            dest = out / name
            if dest.exists():
                shutil.rmtree(dest)
            shutil.copytree(build_dir / "pkg" / name, dest, symlinks=False)


setup(
    ext_modules=[Extension("orvantis._orvantis", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    packages=[],
)
