"""Builds the deruvive module from the source tree with CMake, offline:

    python3 -m pip install --no-build-isolation ./python

needs what the programs need (scripts/packages.txt) and python3-dev and
pybind11-dev. The compiled part is the CMake target _deruvive, built with the
project's own flags, so that its numbers are the command's."""

import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent


def version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(deruvive VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def finalize_options(self):
        super().finalize_options()
        # The extension names no sources, so setuptools would take a module
        # built before as up to date; CMake knows what changed, and rebuilds
        # only that.
        self.force = True

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DDERUVIVE_BUILD_TESTS=OFF",
                        "-DDERUVIVE_BUILD_PYTHON=ON", "-DPython_EXECUTABLE=" + sys.executable],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_deruvive"], check=True)
        built = next((build / "python" / "deruvive").glob("_deruvive*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="deruvive",
    version=version(),
    description="Power and study size for comparing two correlated ROC curves rated on "
                "ordinal categories",
    packages=["deruvive"],
    ext_modules=[CMakeExtension("deruvive._deruvive")],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    zip_safe=False,
)
