"""Power and study size for comparing two correlated ROC curves.

The planning command's ``power`` and ``size`` as functions: keyword
arguments named after the command's flags (``_`` for ``-``), rows keyed by
the columns of its CSV, the very numbers it prints::

    import deruvive
    rows = deruvive.power(x=(1.5, 0.8), y=(1.2, 1.1), r=(0.3, 0.5), ratio=1,
                          fpf_x=(0.1, 0.3, 0.6), fpf_y=(0.2, 0.5),
                          sizes=(50, 100), alpha=(0.05,), tests=("area",),
                          method="exact")

Bad input raises ValueError with the command's message; a model that gives
no result raises RuntimeError. A value given more than once in a list is
used once, with a warning (the command's note).
"""

import decimal as _decimal
import math as _math
import struct as _struct
import warnings as _warnings

from . import _deruvive

__all__ = ["power", "size"]

# What each model value is, in the command's words, and its flag.
_DESCRIBED = {
    "x": "the 'A' and 'B' values of condition X",
    "y": "the 'A' and 'B' values of condition Y",
    "r": "the correlations of the actually negative and positive cases",
    "ratio": "the ratio of actually positive to actually negative cases",
    "fpf_x": "the false positive fractions of condition X",
    "fpf_y": "the false positive fractions of condition Y",
}

_TPF_FPFS = (0.02, 0.05, 0.10, 0.15, 0.20, 0.25)
_ALPHAS = (0.01, 0.05, 0.10)


def _flag(name):
    return "--" + name.replace("_", "-")


def _bad(name, message):
    return ValueError(_flag(name) + ": " + message)


def _word(value):
    """The decimal a value is written as: a str as given, a number in the
    shortest positional form that reads back as it (0.3, not 3e-01)."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return repr(value)
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        text = repr(value)
        try:
            return format(_decimal.Decimal(text), "f")
        except (_decimal.InvalidOperation, ValueError):
            return text
    return str(value)


def _items(value):
    """The items of a value: a sequence's, or a str split at its commas as
    the command splits a flag's text ("0.01,0.05"), or one number."""
    if isinstance(value, str):
        return value.split(",")
    if isinstance(value, (int, float)):
        return [value]
    return list(value)


def _numbers(name, words, count):
    """The model values of one flag, each read as the command reads it."""
    described = _DESCRIBED[name]
    numbers = []
    for word in words:
        number = _deruvive.read_number(word)
        if number is None:
            if word == "":
                raise _bad(name, described + " has an empty value (two commas in a row, or one "
                           "at an end)")
            raise _bad(name, described + " must be written with digits, an optional leading "
                       "minus sign and at most one decimal point ('" + word + "' is not)")
        numbers.append(number)
    if count is None:
        if not 2 <= len(words) <= 9:
            raise _bad(name, "2 to 9 numbers (3 to 10 categories) are needed for " + described +
                       ", not " + str(len(words)))
    elif len(words) != count:
        needed = str(count) + " number" + ("" if count == 1 else "s")
        raise _bad(name, needed + (" is" if count == 1 else " are") + " needed for " +
                   described + ", not " + str(len(words)))
    return numbers


# The magnitude at and above which a correlation is refused, in 32 bits.
_CORRELATION_LIMIT = _struct.unpack("f", _struct.pack("f", 0.999999))[0]


def _check_values(name, words, numbers):
    """The rules the command applies while it reads an item, in its words:
    the value at fault quoted as it was written."""
    described = _DESCRIBED[name]
    if name in ("x", "y"):
        if not _math.isfinite(numbers[0]):
            raise _bad(name, described + " must be finite numbers, not " + words[0])
        if not (numbers[1] > 0 and _math.isfinite(numbers[1])):
            raise _bad(name, described + " must have a 'B' value greater than 0, not " +
                       words[1] + ": 'B' is a ratio of standard deviations")
    elif name == "r":
        for word, r in zip(words, numbers):
            if not (-1 < r < 1 and abs(r) < _CORRELATION_LIMIT):
                raise _bad(name, described + " must be greater than -1 and less than +1 (of "
                           "magnitude below 0.999999), not " + word)
    elif name == "ratio":
        if not (numbers[0] > 0 and _math.isfinite(numbers[0])):
            raise _bad(name, described + " must be greater than 0, not " + words[0])


def _model(values):
    """The model's values, item by item in the order of the input data
    file's lines, each checked as the command checks it; the rules between
    values (the FPFs' range and order) are the library's one validator's."""
    for name in ("x", "y", "r", "ratio", "fpf_x", "fpf_y"):
        if values[name] is None:
            raise ValueError("missing " + _DESCRIBED[name] + ": give " + _flag(name) +
                             " or an input data file")
    model = {}
    for name, count in (("x", 2), ("y", 2), ("r", 2), ("ratio", 1), ("fpf_x", None),
                        ("fpf_y", None)):
        words = [_word(v) for v in _items(values[name])]
        model[name] = _numbers(name, words, count)
        _check_values(name, words, model[name])
    model["ratio"] = model["ratio"][0]
    return model


def _names(name, value, allowed, expand=None):
    names = []
    for item in _items(value):
        if expand and item in expand:
            names.extend(expand[item])
        elif item in allowed:
            names.append(item)
        else:
            raise _bad(name, "'" + str(item) + "' is not " + allowed[None])
    return names


_TESTS = {None: "a test: use bivariate, area, tpf or all", "bivariate": 1, "area": 1, "tpf": 1}
_METHODS = {None: "a method: use approx, exact or both", "approx": 1, "exact": 1}
_ALTERNATIVES = {None: "an alternative: use two-sided, y-greater, y-less, non-inferior or "
                       "equivalent", "two-sided": 1, "y-greater": 1, "y-less": 1,
                 "non-inferior": 1, "equivalent": 1}
_WITH_MARGIN = ("non-inferior", "equivalent")


def _fractions(name, value):
    numbers = []
    for item in _items(value):
        word = _word(item)
        try:
            number = float(word)
        except ValueError:
            number = None
        if number is None or not all(c in "0123456789.-" for c in word) or word.count(".") > 1:
            raise _bad(name, "'" + word + "' is not a number written with digits, an optional "
                       "leading minus sign and at most one decimal point")
        numbers.append(number)
    if not numbers:
        raise _bad(name, "the value given is empty")
    return numbers


def _sizes(value):
    sizes = []
    for item in _items(value):
        if isinstance(item, str) and ":" in item:
            parts = item.split(":")
            if len(parts) != 3 or not all(p.isdigit() for p in parts):
                raise _bad("sizes", "'" + item + "' is not a range FROM:TO:STEP of whole numbers")
            start, stop, step = (int(p) for p in parts)
            if not (1 <= start <= stop <= 1000000 and step >= 1):
                raise _bad("sizes", "'" + item + "' must run upwards from 1 to 1000000 with a "
                           "step of 1 or more")
            sizes.extend(range(start, stop + 1, step))
            continue
        word = _word(item)
        if not word.isdigit() or not 1 <= int(word) <= 1000000:
            raise _bad("sizes", "'" + word + "' is not a whole number of cases from 1 to 1000000")
        sizes.append(int(word))
    if not sizes:
        raise _bad("sizes", "the value given is empty")
    return sizes


def _margin(alternative, margin, tests):
    """The margin of a margin alternative and the tests it applies to (the
    area and TPF tests, which "all" then means), as the command takes them."""
    if alternative not in _WITH_MARGIN:
        if margin is not None:
            raise _bad("margin", "a margin is used only with --alternative non-inferior or "
                       "equivalent")
        return 0.0, tests
    if margin is None:
        raise _bad("alternative", alternative + " needs --margin D, the difference on the "
                   "natural scale, e.g. --margin 0.05")
    values = _fractions("margin", margin)
    word = _word(_items(margin)[0])
    if len(values) != 1:
        raise _bad("margin", "give one margin")
    if not 0 <= values[0] < 1:
        raise _bad("margin", "'" + word + "' is not a margin from 0 to below 1")
    return values[0], tests


def _design(tests, tpf_fpf, alpha, sizes, method, alternative, power, margin):
    methods = ["approx", "exact"] if method == "both" else _names("method", method, _METHODS)
    if len(methods) != 1 and method != "both":
        raise _bad("method", "give one method: approx, exact or both")
    alternatives = _names("alternative", alternative, _ALTERNATIVES)
    if len(alternatives) != 1:
        raise _bad("alternative", "give one alternative: two-sided, y-greater, y-less, "
                   "non-inferior or equivalent")
    kinds = _names("tests", tests, _TESTS, {"all": ["bivariate", "area", "tpf"]})
    margin_value, kinds = _margin(alternatives[0], margin, kinds)
    if alternatives[0] in _WITH_MARGIN:
        if "bivariate" in kinds and tests != "all":
            raise _bad("tests", "the bivariate test has no margin: with --alternative " +
                       alternatives[0] + " use --tests area, tpf or area,tpf")
        kinds = [k for k in kinds if k != "bivariate"]
    return {
        "tests": kinds,
        "tpf_fpf": _fractions("tpf_fpf", tpf_fpf),
        "alpha": _fractions("alpha", alpha),
        "sizes": [] if sizes is None else _sizes(sizes),
        "methods": methods,
        "alternative": alternatives[0],
        "power": _fractions("power", power),
        "margin": margin_value,
    }


def _finish(result, as_frame):
    rows, notes = result
    for note in notes:
        _warnings.warn(note, stacklevel=3)
    if as_frame:
        import pandas  # only when asked for

        return pandas.DataFrame(rows)
    return rows


def power(*, x=None, y=None, r=None, ratio=None, fpf_x=None, fpf_y=None, tests="all",
          tpf_fpf=_TPF_FPFS, alpha=_ALPHAS, sizes=None, method="approx",
          alternative="two-sided", margin=None, power=(0.8,), as_frame=False):
    """The power of each test at each size and alpha level, as
    ``deruvive-plan power``: a list of dict rows with the keys test, fpf,
    alternative, method, alpha, negative_cases, positive_cases, outcome,
    power and total_cases (None where the CSV prints NA), or a pandas DataFrame when
    ``as_frame`` is true. ``sizes`` defaults to the report's twelve; each
    size is a whole number or a range "FROM:TO:STEP". ``margin`` goes with
    ``alternative="non-inferior"`` or ``"equivalent"``. ``power`` (the target
    powers the command marks on its plot) is checked and otherwise unused."""
    model = _model(locals())
    design = _design(tests, tpf_fpf, alpha, sizes, method, alternative, power, margin)
    return _finish(_deruvive.power(model, design), as_frame)


def size(*, x=None, y=None, r=None, ratio=None, fpf_x=None, fpf_y=None, tests="all",
         tpf_fpf=_TPF_FPFS, alpha=_ALPHAS, method="approx", alternative="two-sided",
         margin=None, power=(0.8,), as_frame=False):
    """The smallest study whose power reaches each target, as
    ``deruvive-plan size``: rows with the keys test, fpf, alternative,
    method, alpha, target_power, outcome, negative_cases, positive_cases,
    power and total_cases."""
    model = _model(locals())
    design = _design(tests, tpf_fpf, alpha, None, method, alternative, power, margin)
    return _finish(_deruvive.size(model, design), as_frame)
