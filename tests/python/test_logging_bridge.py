"""The logging bridge as TLE propagation uses it: a failed propagation sends one Debug record
to the Python logger "orvantis.elements.tle". Records raised while a call has released the
interpreter lock reach Python once the call is back, on the calling thread, and never
deadlock. Each case runs in a fresh interpreter: loggers and their levels are cached at
first use, process-wide."""

import json
import os

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))

PRELUDE = f"""
import json, logging, sys, threading
sys.path.insert(0, {HERE!r})
from tle_cases import DECAYING, ISS, leo_lines, with_checksum
import orvantis
from orvantis._orvantis.elements import TLE
from orvantis._orvantis.enums import TimeSystem
from orvantis._orvantis.time import Epoch

class Collect(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.records = []
    def emit(self, record):
        self.records.append(dict(name=record.name, level=record.levelname, message=record.getMessage(),
                                 thread=threading.current_thread() is threading.main_thread()))

collect = Collect()

def report(**extra):
    print(json.dumps(dict(records=collect.records, **extra)))
"""


def run(run_py, body, level="DEBUG"):
    code = PRELUDE + f"\nlogging.basicConfig(level=logging.{level}, handlers=[collect])\n" + body
    proc = run_py(code)  # fails on a non-zero exit or after 120 s (a deadlock)
    return json.loads(proc.stdout.strip().splitlines()[-1])


def test_failed_state_query_logs_one_debug_record(run_py):
    out = run(run_py, """
tle = TLE.from_lines("0 SL-6 R/B(2)  ", *DECAYING)
anonymous = TLE.from_lines(*DECAYING)
when = Epoch.from_iso("2006-04-05T00:00:00", TimeSystem.UTC)
errors = []
for t in (tle, anonymous):
    try:
        t.get_state_at_epoch(when)
    except ValueError as e:
        errors.append(str(e))
report(errors=errors)
""")
    errors, records = out["errors"], out["records"]
    assert len(errors) == 2 and len(records) == 2
    for text, record, name in zip(errors, records, ("SL-6 R/B(2)", "UNKNOWN")):
        assert record["name"] == "orvantis.elements.tle" and record["level"] == "DEBUG"
        assert record["message"] == f"{text} propagating {name} TLE to 2006-04-05T00:00:00.000"
        assert record["thread"]


def test_epoch_text_of_the_record_is_the_day_count_as_it_stands(run_py):
    out = run(run_py, """
tle = TLE.from_lines(*DECAYING)
when = Epoch.from_days_since_1950(Epoch.from_iso("2006-04-06T12:34:56.789", TimeSystem.UTC).days_since_1950,
                                  TimeSystem.TAI)
try:
    tle.get_state_at_epoch(when)
except ValueError:
    pass
report()
""")
    (record,) = out["records"]
    assert record["message"].endswith(" propagating UNKNOWN TLE to 2006-04-06T12:34:56.789")


@pytest.mark.parametrize("threads", [1, 8])
def test_records_of_released_calls_arrive_after_the_call(run_py, threads):
    """propagate_batch and propagate_to_epochs run without the interpreter lock (the batch
    on the pool): the record of the first failure arrives once the call has raised, on the
    calling thread, exactly once even when later rows fail too."""
    out = run(run_py, f"""
orvantis.set_thread_count({threads})
good = [TLE.from_lines(*p) for p in leo_lines(200, epoch=DECAYING[0][18:32])]
bad = [TLE.from_lines("0 ROW %d" % k, *DECAYING) for k in range(3)]
tles = good[:50] + [bad[0]] + good[50:120] + [bad[1]] + good[120:] + [bad[2]]
start = bad[0].epoch.days_since_1950
epochs = [Epoch.from_days_since_1950(start + k / 1440.0, TimeSystem.UTC) for k in range(1440)]
marks = []
for call in (lambda: TLE.propagate_batch(tles, epochs), lambda: bad[1].propagate_to_epochs(epochs)):
    before = len(collect.records)
    try:
        call()
        marks.append(None)
    except ValueError as e:
        marks.append(dict(before=before, after=len(collect.records), error=str(e)))
report(marks=marks)
""")
    marks, records = out["marks"], out["records"]
    assert all(m is not None and m["after"] - m["before"] == 1 for m in marks), marks
    assert len(records) == 2
    for mark, record, name in zip(marks, records, ("ROW 0", "ROW 1")):
        assert mark["error"].startswith("CPU propagation failed: ")
        library_text = mark["error"][len("CPU propagation failed: "):]
        assert record["message"].startswith(f"{library_text} propagating {name} TLE to 2006-04-04T")
        assert record["thread"] and record["level"] == "DEBUG"


def test_no_deadlock_with_python_threads_logging_meanwhile(run_py):
    """Other Python threads keep logging (and taking the handler's lock) while batches fail
    on the pool; every record arrives and the process ends."""
    out = run(run_py, """
orvantis.set_thread_count(8)
tles = [TLE.from_lines(*p) for p in leo_lines(100, epoch=DECAYING[0][18:32])]
tles.append(TLE.from_lines(*DECAYING))
start = tles[0].epoch.days_since_1950
epochs = [Epoch.from_days_since_1950(start + k / 1440.0, TimeSystem.UTC) for k in range(1440)]
stop = threading.Event()
def chatter():
    log = logging.getLogger("orvantis.elements.tle")
    while not stop.is_set():
        log.debug("chatter")
def failing():
    for _ in range(20):
        try:
            TLE.propagate_batch(tles, epochs)
        except ValueError:
            pass
talkers = [threading.Thread(target=chatter) for _ in range(2)]
workers = [threading.Thread(target=failing) for _ in range(3)]
for t in talkers + workers:
    t.start()
for t in workers:
    t.join()
stop.set()
for t in talkers:
    t.join()
ours = [r for r in collect.records if r["message"] != "chatter"]
collect.records = []
report(ours=len(ours), texts=sorted({r["message"].split(" propagating ")[1] for r in ours}))
""")
    assert out["ours"] == 60
    assert out["texts"] == [out["texts"][0]] and out["texts"][0].startswith("UNKNOWN TLE to 2006-04-04T")


@pytest.mark.parametrize("level", ["INFO", "WARNING"])
def test_no_record_arrives_above_debug(run_py, level):
    out = run(run_py, """
tle = TLE.from_lines(*DECAYING)
when = Epoch.from_iso("2006-04-05T00:00:00", TimeSystem.UTC)
raised = 0
for call in (lambda: tle.get_state_at_epoch(when), lambda: tle.propagate_to_epochs([when]),
             lambda: TLE.propagate_batch([tle], [when])):
    for _ in range(3):
        try:
            call()
        except ValueError:
            raised += 1
report(raised=raised)
""", level=level)
    assert out["raised"] == 9 and out["records"] == []
