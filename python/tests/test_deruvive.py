"""The module's rows against deruvive-plan's CSV: the same columns, words,
counts and numbers, equal to the last bit, over the saved studies of the
golden sessions and models written as flags; and bad input raising the
command's message."""

import csv
import glob
import io
import os
import subprocess
import threading

import pytest

import deruvive

PLAN = os.environ.get("DERUVIVE_PLAN", "deruvive-plan")
HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "..", "tests", "e2e", "golden")


def run_plan(*args):
    done = subprocess.run([PLAN, *args], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout, done.stderr


def csv_rows(*args):
    status, out, err = run_plan(*args, "--format", "csv")
    assert status == 0, err
    return list(csv.DictReader(io.StringIO(out)))


def same_rows(module_rows, command_rows):
    """Each value of the module equals the CSV's: NA as None, counts as ints,
    numbers as the float the printed digits read back as."""
    assert len(module_rows) == len(command_rows)
    for ours, theirs in zip(module_rows, command_rows):
        assert list(ours) == list(theirs)
        for key, text in theirs.items():
            value = ours[key]
            if text == "NA":
                assert value is None, key
            elif isinstance(value, str):
                assert value == text, key
            elif isinstance(value, bool):
                assert value == (text == "true"), (key, text)
            elif isinstance(value, int):
                assert value == int(text), key
            else:
                assert isinstance(value, float), key
                assert value == float(text), (key, value, text)


def study_kwargs(path):
    """The model of a saved input data file as keyword arguments."""
    with open(path, encoding="ascii") as f:
        lines = [line.split() for line in f.read().splitlines()]
    number = [[float(w) for w in line] for line in lines[:8]]
    return {"x": number[0], "y": number[1], "r": number[2], "ratio": number[3][0],
            "fpf_x": number[5], "fpf_y": number[7]}


STUDIES = sorted(glob.glob(os.path.join(GOLDEN, "*.DAT")))
EXAMPLES = os.environ.get("DERUVIVE_EXAMPLES", os.path.join(HERE, "..", "..", "examples"))

# Ways to fit the example pilot, each saving the fitted model as a study.
FITS = [[], ["--categories-x", "6"], ["--merge-y", "1,2"], ["--reverse"]]

# Models as flags: each is (keyword arguments, the same as the command's flags).
FLAG_MODELS = [
    dict(x=(1.5, 0.8), y=(1.2, 1.1), r=(0.3, 0.5), ratio=1, fpf_x=(0.1, 0.3, 0.6),
         fpf_y=(0.2, 0.5)),
    dict(x=(0.7, 1.3), y=(0.9, 0.6), r=(-0.2, 0.45), ratio=0.7, fpf_x=(0.05, 0.5),
         fpf_y=(0.02, 0.1, 0.3, 0.5, 0.7, 0.9)),
    dict(x=(2.5, 1.0), y=(2.5, 1.0), r=(0.6, 0.6), ratio=2.5, fpf_x=(0.2, 0.4, 0.6, 0.8),
         fpf_y=(0.2, 0.4, 0.6, 0.8)),
    dict(x=("1.25", "0.95"), y=("0.80", "1.05"), r=("0.10", "0.20"), ratio="1.5",
         fpf_x=("0.01", "0.99"), fpf_y=("0.3", "0.6")),
]


def flags_of(kwargs):
    args = []
    for name, value in kwargs.items():
        items = value if isinstance(value, (tuple, list)) else (value,)
        args += ["--" + name.replace("_", "-"), ",".join(str(v) for v in items)]
    return args


@pytest.mark.parametrize("path", STUDIES, ids=os.path.basename)
def test_power_of_a_saved_study_equals_the_command(path):
    args = ("power", path, "--method", "both", "--sizes", "10,25,60,500", "--format", "csv")
    status, out, err = run_plan(*args)
    if status == 1:  # no result: the same message, raised
        with pytest.raises(RuntimeError) as raised:
            deruvive.power(**study_kwargs(path), method="both", sizes=(10, 25, 60, 500))
        assert "deruvive-plan: " + str(raised.value) + "\n" == err
        return
    assert status == 0, err
    rows = deruvive.power(**study_kwargs(path), method="both", sizes=(10, 25, 60, 500))
    same_rows(rows, list(csv.DictReader(io.StringIO(out))))


@pytest.mark.parametrize("kwargs", FLAG_MODELS)
def test_power_of_a_model_given_as_flags_equals_the_command(kwargs):
    design = dict(tests=("area", "tpf"), tpf_fpf=(0.1, 0.35), alpha=(0.05, 0.2),
                  sizes=("20:100:40", 333), method="both", alternative="y-less")
    rows = deruvive.power(**kwargs, **design)
    same_rows(rows, csv_rows("power", *flags_of(kwargs), "--tests", "area,tpf", "--tpf-fpf",
                             "0.1,0.35", "--alpha", "0.05,0.2", "--sizes", "20:100:40,333",
                             "--method", "both", "--alternative", "y-less"))


@pytest.mark.parametrize("path", STUDIES[::5], ids=os.path.basename)
def test_size_of_a_saved_study_equals_the_command(path):
    rows = deruvive.size(**study_kwargs(path), method="both", power=(0.5, 0.9),
                         tests=("bivariate", "tpf"), tpf_fpf=(0.1,))
    same_rows(rows, csv_rows("size", path, "--method", "both", "--power", "0.5,0.9", "--tests",
                             "bivariate,tpf", "--tpf-fpf", "0.1"))


def test_the_issues_example_equals_the_command():
    rows = deruvive.power(x=(1.5, 0.8), y=(1.2, 1.1), r=(0.3, 0.5), ratio=1,
                          fpf_x=(0.1, 0.3, 0.6), fpf_y=(0.2, 0.5), sizes=(50, 100),
                          alpha=(0.05,), tests=("area",), method="exact")
    same_rows(rows, csv_rows("power", *flags_of(FLAG_MODELS[0]), "--sizes", "50,100",
                             "--alpha", "0.05", "--tests", "area", "--method", "exact"))
    assert isinstance(rows[0]["power"], float)
    assert rows[0]["fpf"] is None


BAD = [
    ("x", (1.5,), ["--x", "1.5"]),
    ("x", (1.5, -0.8), ["--x", "1.5,-0.8"]),
    ("x", (1.5, "1e-05"), ["--x", "1.5,1e-05"]),
    ("r", (0.3, 1), ["--r", "0.3,1"]),
    ("ratio", 0, ["--ratio", "0"]),
    ("fpf_x", (0.6, 0.3), ["--fpf-x", "0.6,0.3"]),
    ("fpf_y", (0.5,), ["--fpf-y", "0.5"]),
    ("fpf_y", (0.5, 1.5), ["--fpf-y", "0.5,1.5"]),
    ("alpha", (0.05, 2), ["--alpha", "0.05,2"]),
    ("sizes", (0,), ["--sizes", "0"]),
    ("sizes", ("10:5:1",), ["--sizes", "10:5:1"]),
    ("tests", ("roc",), ["--tests", "roc"]),
    ("method", "best", ["--method", "best"]),
    ("tpf_fpf", (1.5,), ["--tpf-fpf", "1.5"]),
    ("margin", 0.05, ["--margin", "0.05"]),
    ("alternative", "equivalent", ["--alternative", "equivalent"]),
]


@pytest.mark.parametrize("name,value,flags", BAD, ids=[" ".join(b[2]) for b in BAD])
def test_bad_input_raises_the_commands_message(name, value, flags):
    kwargs = dict(FLAG_MODELS[0])
    kwargs[name] = value
    model_flags = flags_of({k: v for k, v in FLAG_MODELS[0].items() if k != name})
    status, out, err = run_plan("power", *model_flags, *flags, "--format", "csv")
    assert status == 2 and out == ""
    with pytest.raises(ValueError) as raised:
        deruvive.power(**kwargs)
    assert "deruvive-plan: " + str(raised.value) + "\n" == err


def test_a_missing_value_is_named():
    kwargs = dict(FLAG_MODELS[0])
    del kwargs["r"]
    status, out, err = run_plan("power", *flags_of(kwargs), "--format", "csv")
    assert status == 2 and out == ""
    with pytest.raises(ValueError, match="missing the correlations .*: give --r, or an input"):
        deruvive.power(**kwargs)
    with pytest.raises(ValueError) as raised:
        deruvive.power(**kwargs)
    assert "deruvive-plan: " + str(raised.value) + "\n" == err


def test_repeated_values_are_used_once_with_a_warning():
    with pytest.warns(UserWarning, match="--alpha names 0.05 more than once; it is used once"):
        rows = deruvive.power(**FLAG_MODELS[0], tests="area", alpha=(0.05, 0.05), sizes=(50,))
    assert len(rows) == 1


def test_the_lock_is_released_while_the_library_computes():
    """Two threads computing at once give the rows each gives alone."""
    alone = deruvive.power(**FLAG_MODELS[1], method="exact", sizes="10:400:10")
    results = [None, None]

    def work(i):
        results[i] = deruvive.power(**FLAG_MODELS[1], method="exact", sizes="10:400:10")

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [alone, alone]


def test_a_float_is_read_as_its_shortest_decimal():
    """1e-05 is the decimal 0.00001, which the command takes as written so."""
    kwargs = dict(FLAG_MODELS[0], r=(1e-05, 0.5))
    rows = deruvive.power(**kwargs, tests="area", sizes=(50,), method="both")
    flags = flags_of(dict(FLAG_MODELS[0], r=("0.00001", 0.5)))
    same_rows(rows, csv_rows("power", *flags, "--tests", "area", "--sizes", "50",
                             "--method", "both"))


def test_text_is_taken_as_the_flags_text():
    rows = deruvive.power(x="1.5,0.8", y="1.2,1.1", r="0.3,0.5", ratio="1",
                          fpf_x="0.1,0.3,0.6", fpf_y="0.2,0.5", tests="area,tpf",
                          tpf_fpf="0.1", alpha="0.05", sizes="25,50:100:50", method="both")
    same_rows(rows, csv_rows("power", *flags_of(FLAG_MODELS[0]), "--tests", "area,tpf",
                             "--tpf-fpf", "0.1", "--alpha", "0.05", "--sizes", "25,50:100:50",
                             "--method", "both"))


def test_as_frame_gives_a_data_frame_of_the_same_rows():
    pandas = pytest.importorskip("pandas")
    rows = deruvive.power(**FLAG_MODELS[0], tests="area", sizes=(50, 100))
    frame = deruvive.power(**FLAG_MODELS[0], tests="area", sizes=(50, 100), as_frame=True)
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == list(rows[0])
    assert frame["power"].tolist() == [r["power"] for r in rows]



@pytest.mark.parametrize("options", FITS, ids=lambda o: " ".join(o) or "plain")
def test_power_of_a_fitted_model_equals_the_command(options, tmp_path):
    saved = str(tmp_path / "FITTED.DAT")
    status, _, err = run_plan("fit", os.path.join(EXAMPLES, "pilot.csv"), *options,
                              "--save", saved)
    assert status == 0, err
    rows = deruvive.power(**study_kwargs(saved), method="both", sizes="20:200:60")
    same_rows(rows, csv_rows("power", saved, "--method", "both", "--sizes", "20:200:60"))


@pytest.mark.parametrize("alternative", ["non-inferior", "equivalent"])
def test_a_margin_alternative_equals_the_command(alternative):
    rows = deruvive.power(**FLAG_MODELS[1], alternative=alternative, margin=0.05,
                          sizes=(50, 400), method="both", tpf_fpf=(0.2,))
    same_rows(rows, csv_rows("power", *flags_of(FLAG_MODELS[1]), "--alternative", alternative,
                             "--margin", "0.05", "--sizes", "50,400", "--method", "both",
                             "--tpf-fpf", "0.2"))
    sizes = deruvive.size(**FLAG_MODELS[1], alternative=alternative, margin=0.05,
                          method="both", tpf_fpf=(0.2,))
    same_rows(sizes, csv_rows("size", *flags_of(FLAG_MODELS[1]), "--alternative", alternative,
                              "--margin", "0.05", "--method", "both", "--tpf-fpf", "0.2"))


# --- every command through the one reader ----------------------------------

def second_pilot(path):
    """A second pilot's ratings, named and ';'-separated, with a case id and
    a dropped row: 240 cases drawn from a binormal pair of 5 categories by a
    fixed generator."""
    import random

    rng = random.Random(2024)
    cuts = (-0.9, -0.2, 0.5, 1.2)
    lines = ["id;status;CT;MRI"]
    for i in range(240):
        positive = i % 2 == 1
        z = rng.gauss(0, 1)
        x = z + rng.gauss(0, 0.8) + (1.4 if positive else 0.0)
        y = 0.6 * z + rng.gauss(0, 0.9) + (1.0 if positive else 0.0)
        rx = 1 + sum(x > c for c in cuts)
        ry = 1 + sum(y > c for c in cuts)
        lines.append(f"p{i:03d};{'yes' if positive else 'no'};{rx};{ry}")
    lines.append("p999;no;NA;3")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    return str(path)


def command_warnings(err):
    """The warnings and notes of the command's standard error."""
    warnings_, notes = [], []
    for line in err.splitlines():
        line = line[len("deruvive-plan: "):]
        if line.startswith("warning: "):
            warnings_.append(line[len("warning: "):])
        else:
            notes.append(line[len("note: "):] if line.startswith("note: ") else line)
    return warnings_, notes


CLINICAL = dict(auc_x=0.85, b_x=0.9, auc_y=0.8, r=(0.4, 0.4), prevalence=0.3, categories_x=5,
                categories_y=4)

# (function, keyword arguments, the command's words): each a model and a
# request the command takes, compared row by row, warning by warning.
COMMANDS = [
    ("power", dict(CLINICAL, total_sizes="100:400:75", names=("CT", "MRI")),
     ["power", "--auc-x", "0.85", "--b-x", "0.9", "--auc-y", "0.8", "--r", "0.4,0.4",
      "--prevalence", "0.3", "--categories-x", "5", "--categories-y", "4", "--total-sizes",
      "100:400:75", "--names", "CT,MRI"]),
    ("size", dict(CLINICAL, fpf_y=(0.05, 0.2, 0.5), categories_y=None, power=0.9,
                  method="both"),
     ["size", "--auc-x", "0.85", "--b-x", "0.9", "--auc-y", "0.8", "--r", "0.4,0.4",
      "--prevalence", "0.3", "--categories-x", "5", "--fpf-y", "0.05,0.2,0.5", "--power", "0.9",
      "--method", "both"]),
    ("detectable", dict(FLAG_MODELS[0], sizes=(50, 200), tests="area,tpf", tpf_fpf=0.1),
     ["detectable", *flags_of(FLAG_MODELS[0]), "--sizes", "50,200", "--tests", "area,tpf",
      "--tpf-fpf", "0.1"]),
    ("detectable", dict(FLAG_MODELS[2], solve_for="tpf-y", tests="tpf", tpf_fpf=0.2,
                        power=(0.8, 0.9)),
     ["detectable", *flags_of(FLAG_MODELS[2]), "--solve-for", "tpf-y", "--tests", "tpf",
      "--tpf-fpf", "0.2", "--power", "0.8,0.9"]),
    ("simulate", dict(FLAG_MODELS[1], sizes=(40, 120), replicates=50, seed=11, threads=2,
                      tests="area"),
     ["simulate", *flags_of(FLAG_MODELS[1]), "--sizes", "40,120", "--replicates", "50",
      "--seed", "11", "--threads", "2", "--tests", "area"]),
    ("simulate", dict(FLAG_MODELS[3], sizes=60, replicates=40, null=True, seeding=1),
     ["simulate", *flags_of(FLAG_MODELS[3]), "--sizes", "60", "--replicates", "40", "--null",
      "--seeding", "1"]),
    ("power", dict(FLAG_MODELS[0], vary="auc-y=0.7:0.8:0.05", tests="area", sizes=(50, 100)),
     ["power", *flags_of(FLAG_MODELS[0]), "--vary", "auc-y=0.7:0.8:0.05", "--tests", "area",
      "--sizes", "50,100"]),
]


@pytest.mark.parametrize("function,kwargs,words", COMMANDS,
                         ids=[" ".join(c[2][:1] + c[2][-4:]) for c in COMMANDS])
def test_every_command_equals_the_command(function, kwargs, words):
    status, out, err = run_plan(*words, "--format", "csv")
    assert status == 0, err
    with pytest.warns() if err else _no_warning() as caught:
        rows = getattr(deruvive, function)(**kwargs)
    same_rows(rows, list(csv.DictReader(io.StringIO(out))))
    expected_warnings, expected_notes = command_warnings(err)
    got = caught.list if caught is not None else []
    assert [str(w.message) for w in got if w.category is deruvive.Note] == expected_notes
    assert [str(w.message) for w in got if w.category is UserWarning] == expected_warnings


class _no_warning:
    def __enter__(self):
        self._catch = __import__("warnings").catch_warnings(record=True)
        self.list = self._catch.__enter__()
        __import__("warnings").simplefilter("always")
        return self

    def __exit__(self, *exc):
        self._catch.__exit__(*exc)
        assert self.list == []


@pytest.mark.parametrize("path", STUDIES[1::6], ids=os.path.basename)
def test_a_study_file_is_read_by_the_module(path):
    status, out, err = run_plan("size", path, "--method", "both", "--format", "csv")
    if status != 0:
        with pytest.raises((ValueError, RuntimeError)) as raised:
            deruvive.size(study=path, method="both")
        assert "deruvive-plan: " + str(raised.value) + "\n" == err
        return
    with _silenced():
        rows = deruvive.size(study=path, method="both")
    same_rows(rows, list(csv.DictReader(io.StringIO(out))))


def _silenced():
    import warnings as w

    catch = w.catch_warnings()
    catch.__enter__()
    w.simplefilter("ignore")
    return _Exit(catch)


class _Exit:
    def __init__(self, catch):
        self.catch = catch

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.catch.__exit__(*exc)


def test_files_the_module_cannot_read_raise_the_commands_message(tmp_path):
    missing = str(tmp_path / "MISSING.DAT")
    cases = [
        (lambda: deruvive.power(study=missing), ["power", missing]),
        (lambda: deruvive.power(study=str(tmp_path)), ["power", str(tmp_path)]),
        (lambda: deruvive.fit(missing), ["fit", missing]),
        (lambda: deruvive.fit(str(tmp_path)), ["fit", str(tmp_path)]),
        (lambda: deruvive.power(pilot=missing), ["power", "--pilot", missing]),
        (lambda: deruvive.power(study=os.path.join(EXAMPLES, "pilot.csv")),
         ["power", os.path.join(EXAMPLES, "pilot.csv")]),
    ]
    for call, words in cases:
        status, out, err = run_plan(*words, "--format", "csv")
        assert status == 2 and out == "", words
        with pytest.raises(ValueError) as raised:
            call()
        assert "deruvive-plan: " + str(raised.value) + "\n" == err, words


FIT_OPTIONS = [{}, dict(reverse=True, merge_y="1,2"), dict(categories_x=6, tpf_fpf=(0.1, 0.3))]


@pytest.mark.parametrize("options", FIT_OPTIONS, ids=lambda o: " ".join(o) or "plain")
def test_a_fit_of_either_pilot_equals_the_command(options, tmp_path):
    words = [w for k, v in options.items()
             for w in (["--" + k.replace("_", "-")] +
                       ([] if v is True else [",".join(str(x) for x in v)
                                              if isinstance(v, tuple) else str(v)]))]
    for path in (os.path.join(EXAMPLES, "pilot.csv"), second_pilot(tmp_path / "second.csv")):
        status, out, err = run_plan("fit", path, *words, "--format", "csv")
        assert status == 0, err
        with _silenced():
            rows = deruvive.fit(path, **options)
        same_rows(rows, list(csv.DictReader(io.StringIO(out))))


def test_a_fit_of_rows_equals_the_fit_of_their_file(tmp_path):
    path = second_pilot(tmp_path / "second.csv")
    with open(path, encoding="ascii") as f:
        table = list(csv.DictReader(f, delimiter=";"))
    with _silenced():
        of_file = deruvive.fit(path)
        of_dicts = deruvive.fit(table)
        of_tuples = deruvive.fit([(1 if r["status"] == "yes" else 0, int(r["CT"]), int(r["MRI"]))
                                  for r in table if r["CT"] != "NA"])
    assert of_dicts == of_file
    # Tuples name no column and hold no dropped row: the same fit otherwise.
    def values(rows):
        return {(r["section"], r["name"], r["fpf"]): r["value"] for r in rows
                if r["name"] != "dropped_rows"}
    assert values(of_tuples) == values(of_file)
    pandas = pytest.importorskip("pandas")
    with _silenced():
        assert deruvive.fit(pandas.DataFrame(table)) == of_file


@pytest.mark.parametrize("path", [None, "second"], ids=["example pilot", "second pilot"])
def test_power_of_a_pilot_fit_equals_the_command(path, tmp_path):
    pilot = (os.path.join(EXAMPLES, "pilot.csv") if path is None
             else second_pilot(tmp_path / "second.csv"))
    status, out, err = run_plan("power", "--pilot", pilot, "--sizes", "30:300:90", "--method",
                                "both", "--format", "csv")
    assert status == 0, err
    with _silenced():
        rows = deruvive.power(pilot=pilot, sizes="30:300:90", method="both")
    same_rows(rows, list(csv.DictReader(io.StringIO(out))))


def test_a_seed_gives_the_same_studies_on_any_number_of_threads():
    kwargs = dict(FLAG_MODELS[0], sizes=(30, 90), replicates=80, seed=3, tests="area,bivariate")
    with _silenced():
        one = deruvive.simulate(**kwargs, threads=1)
        four = deruvive.simulate(**kwargs, threads=4)
        other = deruvive.simulate(**dict(kwargs, seed=4), threads=4)
    assert one == four
    assert one != other


def test_as_frame_keeps_the_columns_of_an_empty_table():
    pandas = pytest.importorskip("pandas")
    with _silenced():
        frame = deruvive.fit(os.path.join(EXAMPLES, "pilot.csv"), as_frame=True)
    assert list(frame.columns)[:3] == ["section", "name", "fpf"]


def _threads():
    """The threads of this process, the library's workers among them."""
    return len(os.listdir("/proc/self/task"))


# A simulation far longer than any test: stopped, it is seen to stop early.
LONG_RUN = dict(FLAG_MODELS[0], sizes=20, replicates=1000000, threads=2)


def test_a_progress_raising_keyboard_interrupt_stops_the_run():
    calls = []

    def progress(done, total):
        calls.append((done, total))
        raise KeyboardInterrupt

    before = _threads()
    with pytest.raises(KeyboardInterrupt):
        deruvive.simulate(**LONG_RUN, progress=progress)
    assert len(calls) == 1 and calls[0][0] < calls[0][1] == 1000000
    assert _threads() == before


def test_ctrl_c_stops_the_run_with_keyboard_interrupt():
    import _thread

    calls = []
    timer = threading.Timer(0.3, _thread.interrupt_main)
    before = _threads()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            deruvive.simulate(**LONG_RUN, progress=lambda done, total: calls.append(done))
    finally:
        timer.join()
    assert calls and calls[-1] < 1000000
    assert _threads() == before


def test_a_progress_exception_is_raised_in_place_of_the_rows():
    def progress(done, total):
        raise ZeroDivisionError("stop here")

    with pytest.raises(ZeroDivisionError, match="stop here"):
        deruvive.simulate(**LONG_RUN, progress=progress)
    with pytest.raises(TypeError, match="progress"):
        deruvive.simulate(**dict(LONG_RUN, replicates=10), progress=3)


def test_progress_rises_to_the_total_and_leaves_the_rows_as_they_are():
    kwargs = dict(FLAG_MODELS[0], sizes=(20, 40), replicates=150, vary="r-negative=0.2,0.4")
    calls = []
    with _silenced():
        plain = deruvive.simulate(**kwargs)
        seen = deruvive.simulate(**kwargs, progress=lambda done, total: calls.append((done, total)))
    assert seen == plain
    assert calls and all(total == 600 for _, total in calls)
    assert [done for done, _ in calls] == sorted(done for done, _ in calls)
    assert calls[-1][0] == 600
