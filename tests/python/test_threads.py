"""Canons computed in Python threads side by side, each what one thread computes."""

from concurrent.futures import ThreadPoolExecutor

import numpy

import vantaris

SPANS = [(-2000, 4000), (1999, 2001), (-2000, -1000), (3000, 4000), (0, 0), (-500, 2500)]


def test_threads_side_by_side_give_what_one_thread_gives():
    one_by_one = {span: vantaris.canon(*span) for span in SPANS}
    tables = {span: vantaris.canon_table(*span) for span in SPANS}
    work = SPANS * 4
    with ThreadPoolExecutor(max_workers=8) as pool:
        lists = list(pool.map(lambda span: vantaris.canon(*span), work))
        arrays = list(pool.map(lambda span: vantaris.canon_table(*span), work))
        solar = list(pool.map(lambda span: vantaris.solar_canon(*span), work))
    for span, both, table, alone in zip(work, lists, arrays, solar):
        assert both == one_by_one[span], span
        assert alone == one_by_one[span].solar, span
        assert numpy.array_equal(table.solar, tables[span].solar), span
        assert numpy.array_equal(table.lunar, tables[span].lunar), span
