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
