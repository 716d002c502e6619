"""The session of docs/python.md, run as it stands."""

import doctest
import re

from conftest import ROOT


def test_the_pages_session_gives_what_it_shows():
    page = (ROOT / "docs/python.md").read_text(encoding="utf-8")
    page = re.sub(r"^```.*$", "", page, flags=re.MULTILINE)  # a fence ends an example's output
    test = doctest.DocTestParser().get_doctest(page, {}, "docs/python.md", "docs/python.md", 0)
    runner = doctest.DocTestRunner()
    runner.run(test)
    assert runner.tries > 0 and runner.failures == 0
