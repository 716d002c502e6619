"""Canons computed in Python threads side by side, each what one thread computes,
and the GIL let go while the module computes."""

import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy
import pytest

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


@pytest.mark.parametrize("compute", [
    lambda: vantaris.solar_canon(-2000, 4000),
    lambda: vantaris.canon(-2000, 4000),
    lambda: vantaris.canon_table(-2000, 4000),
    lambda: vantaris.lunar_canon_table(-2000, 4000),
], ids=["solar_canon", "canon", "canon_table", "lunar_canon_table"])
def test_another_thread_runs_while_the_module_computes(compute):
    # With a long switch interval a thread that holds the GIL keeps it: the
    # counting thread can count only while the computation has let it go.
    counted = [0]
    done = threading.Event()

    def count():
        while not done.is_set():
            counted[0] += 1
            time.sleep(0.0002)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(5.0)
    counter = threading.Thread(target=count)
    try:
        counter.start()
        time.sleep(0.01)
        during = 0
        for _ in range(20):
            before = counted[0]
            compute()
            during = counted[0] - before
            if during > 0:
                break
    finally:
        done.set()
        counter.join()
        sys.setswitchinterval(interval)
    assert during > 0
