"""Builds the Python module vantaris (pip install .): python/CMakeLists.txt
builds the extension on the project's own library, with CMake, so that the
library is compiled from its sources with its flags as every other build of
it is. The version is the one project() states in CMakeLists.txt."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version() -> str:
    """The VERSION of project(vantaris ...) in CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(vantaris VERSION ([0-9.]+)", text, re.MULTILINE)
    if not match:
        sys.exit("setup.py: CMakeLists.txt has no project(vantaris VERSION ...)")
    return match.group(1)


class cmake_build_ext(build_ext):
    """Builds each extension by configuring and building python/ with CMake."""

    def build_extension(self, ext: Extension) -> None:
        cmake = shutil.which("cmake")
        if cmake is None:
            sys.exit("setup.py: building vantaris needs CMake 3.25 (Debian: apt-get install cmake)")
        module = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(self.build_temp).resolve() / "cmake"
        config = "Debug" if self.debug else "Release"
        define = [
            f"-DCMAKE_BUILD_TYPE={config}",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DVANTARIS_PYTHON_MODULE={module}",
        ]
        try:  # pybind11 from pip; Debian's pybind11-dev is found without it
            import pybind11

            define.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        jobs = self.parallel or os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count() or 1
        # CPPFLAGS (Debian's _FORTIFY_SOURCE) after CXXFLAGS, as setuptools' own
        # compiler takes them; CMake reads only CXXFLAGS.
        env = dict(os.environ)
        if env.get("CPPFLAGS"):
            env["CXXFLAGS"] = f'{env.get("CXXFLAGS", "")} {env["CPPFLAGS"]}'.strip()
        subprocess.run(
            [cmake, "-S", str(ROOT / "python"), "-B", str(build), *define], check=True, env=env
        )
        subprocess.run(
            [cmake, "--build", str(build), "--config", config, "--parallel", str(jobs)], check=True
        )


setup(
    version=project_version(),
    ext_modules=[Extension("vantaris._vantaris", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
)
