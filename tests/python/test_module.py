"""The module itself: its version, constants, stub and docstrings."""

import ast
import importlib.metadata
import inspect
import re
from pathlib import Path

import vantaris
from conftest import ROOT


def test_version_is_the_projects():
    cmake = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    (version,) = re.findall(r"^project\(vantaris VERSION ([0-9.]+)", cmake, re.MULTILINE)
    assert vantaris.__version__ == version
    try:  # installed; a build tree on the path has no metadata
        assert importlib.metadata.version("vantaris") == version
    except importlib.metadata.PackageNotFoundError:
        pass


def test_constants():
    assert (vantaris.canon_first_year, vantaris.canon_last_year) == (-2000, 4000)
    assert vantaris.solar_header_line == (
        "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma    u    E Phase")
    assert vantaris.lunar_header_line == (
        "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma PhPU   PhU   TTl TPU TU")


def public(namespace):
    return {n for n in vars(namespace) if not n.startswith("_")}


def test_every_function_type_and_attribute_has_a_docstring():
    for name in vantaris.__all__:
        thing = getattr(vantaris, name)
        if inspect.isclass(thing) or callable(thing):
            assert inspect.getdoc(thing), name
        if inspect.isclass(thing):
            for attribute in public(thing):
                assert inspect.getdoc(getattr(thing, attribute)), f"{name}.{attribute}"
    assert inspect.getdoc(vantaris)


def test_the_stub_names_what_the_module_has():
    package = Path(vantaris.__file__).parent
    assert (package / "py.typed").is_file()
    stub = ast.parse((package / "_vantaris.pyi").read_text(encoding="utf-8"))
    declared = {}
    for node in stub.body:
        if isinstance(node, ast.ClassDef):
            declared[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
        elif isinstance(node, ast.FunctionDef):
            declared[node.name] = None
        elif isinstance(node, ast.AnnAssign):
            declared[node.target.id] = None
    compiled = vantaris._vantaris
    assert set(declared) == {n for n in vars(compiled) if not n.startswith("__")} | {"__version__"}
    for name, members in declared.items():
        if members is not None:
            assert {m for m in members if not m.startswith("__")} == public(getattr(compiled, name))
