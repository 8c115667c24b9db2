"""Power, study size, detectable differences, pilot fits and simulated
studies for comparing two correlated ROC curves.

The planning command's ``power``, ``size``, ``detectable``, ``fit`` and
``simulate`` as functions: keyword arguments named after the command's
flags (``_`` for ``-``), rows keyed by the columns of its CSV, the very
numbers it prints::

    import deruvive
    rows = deruvive.power(x=(1.5, 0.8), y=(1.2, 1.1), r=(0.3, 0.5), ratio=1,
                          fpf_x=(0.1, 0.3, 0.6), fpf_y=(0.2, 0.5),
                          sizes=(50, 100), alpha=(0.05,), tests=("area",),
                          method="exact")

Every flag of the command is a keyword argument: a number is written as the
shortest decimal that reads back as it, a tuple or list as the command's
comma-separated list, ``True`` as a switch (``large=True``), and ``None`` or
``False`` leaves the flag out. ``study="STUDY.DAT"`` and ``pilot="pilot.csv"``
name files, which the module reads. The command reads, checks and
computes everything itself, so its messages are the module's: bad input
raises ValueError with the command's message, a model that gives no result
RuntimeError. What the command writes on standard error besides comes as
Python warnings: a warning (say, that a power may be optimistic) as a
UserWarning, a note (values used once, FPFs placed, how a file was read) as
a ``deruvive.Note``, a UserWarning too.
"""

import decimal as _decimal
import os as _os
import warnings as _warnings

from . import _deruvive

__all__ = ["power", "size", "detectable", "fit", "simulate", "Note"]


class Note(UserWarning):
    """A note of the command: what it read and how, a value used once, the
    FPFs it placed, a pilot's fit summary."""


def _word(value):
    """The text of one value: a str as given, a number in the shortest
    positional form that reads back as it (0.3, not 3e-01)."""
    if type(value) is float:
        text = repr(value)  # the shortest decimal that reads back as the value
        if "e" not in text and "n" not in text:
            return text
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        text = repr(value)  # the shortest decimal that reads back as the value
        if "e" not in text:
            return text
        try:
            return format(_decimal.Decimal(text), "f")
        except (_decimal.InvalidOperation, ValueError):
            return text  # inf and nan: the command names them
    return str(value)


def _read(path, what, prefix=""):
    """The bytes of a file the command would read, or the command's message
    when it cannot be read."""
    name = _os.fspath(path)
    if _os.path.isdir(name):
        raise ValueError(prefix + name + " is a folder, not " + what)
    try:
        with open(name, "rb") as f:
            return f.read()
    except OSError as e:
        raise ValueError(prefix + "cannot open the " + what.split(" ", 1)[1] + " " + name +
                         ": " + (e.strerror or str(e))) from None


def _run(command, kwargs, file_flag=None, text=b"", as_frame=False, progress=None):
    pilot = kwargs.get("pilot")
    if pilot is not None and pilot != "-":
        text = _read(pilot, "a ratings file")
    # The flags are made of the keyword arguments by the compiled part, as
    # _flags makes them, in a tenth of the time.
    _columns, rows, warnings, notes = _deruvive.run(command, kwargs, file_flag, text, progress)
    for note in notes:
        _warnings.warn(note, Note, stacklevel=3)
    for warning in warnings:
        _warnings.warn(warning, UserWarning, stacklevel=3)
    if as_frame:
        import pandas  # only when asked for

        return pandas.DataFrame(rows, columns=_columns)
    return rows


def _study(study, kwargs):
    """The STUDY file's name and text, when one is given."""
    if study is None:
        return None, b""
    return _os.fspath(study), _read(study, "an input data file")


def power(*, study=None, as_frame=False, **flags):
    """The power of each test at each size and alpha level, as
    ``deruvive-plan power``: a list of dict rows with the keys test, fpf,
    alternative, method, alpha, negative_cases, positive_cases, outcome,
    power and total_cases (None where the CSV prints NA), or a pandas
    DataFrame when ``as_frame`` is true. The model comes from ``study`` (an
    input data file), from flags (``x``, ``y``, ``r``, ``ratio``, ``fpf_x``,
    ``fpf_y``, or ``auc_x``, ``b_x``, ``prevalence``, ``categories_x``, ...),
    or from the fit of ``pilot``; ``sizes`` (whole numbers or ranges
    "FROM:TO:STEP") or ``total_sizes``, ``tests``, ``tpf_fpf``, ``alpha``,
    ``method``, ``alternative``, ``margin``, ``names``, ``assurance``,
    ``vary`` and every other flag of the command as it takes them."""
    name, text = _study(study, flags)
    return _run("power", flags, name, text, as_frame)


def size(*, study=None, as_frame=False, **flags):
    """The smallest study whose power reaches each target (``power``), as
    ``deruvive-plan size``: rows with the keys test, fpf, alternative,
    method, alpha, target_power, outcome, negative_cases, positive_cases,
    power and total_cases; ``check`` simulates each size found."""
    name, text = _study(study, flags)
    return _run("size", flags, name, text, as_frame)


def detectable(*, study=None, as_frame=False, **flags):
    """The smallest difference of Y from X that each size detects with each
    target power, as ``deruvive-plan detectable`` (``solve_for`` "auc-y",
    "a-y" or "tpf-y")."""
    name, text = _study(study, flags)
    return _run("detectable", flags, name, text, as_frame)


def simulate(*, study=None, as_frame=False, progress=None, **flags):
    """Simulated studies at each size, fitted and tested, beside the
    predicted power, as ``deruvive-plan simulate``: ``replicates`` per size,
    ``seed`` (the same seed gives the same rows on any number of
    ``threads``), ``null=True`` for Y given the curve of X.

    Ctrl-C stops the run within a fifth of a second and raises
    KeyboardInterrupt; nothing of the partial run is returned.
    ``progress``, when given, is called about five times a second and once
    at the end as ``progress(done, total)``, with the studies simulated so
    far and the studies of the whole run; an exception it raises (say,
    KeyboardInterrupt) stops the run and is raised by ``simulate``."""
    name, text = _study(study, flags)
    return _run("simulate", flags, name, text, as_frame, progress)


def _ratings_csv(rows):
    """CSV text of ratings rows: dicts (their keys the header), tuples
    (truth, X, Y, ...) or a pandas DataFrame (its columns the header)."""
    if hasattr(rows, "to_csv"):
        return rows.to_csv(index=False).encode()
    rows = list(rows)
    lines = []
    if rows and isinstance(rows[0], dict):
        keys = list(rows[0])
        lines.append(",".join(str(k) for k in keys))
        lines += [",".join(_word(r[k]) for k in keys) for r in rows]
    else:
        lines += [",".join(_word(v) for v in r) for r in rows]
    return ("\n".join(lines) + "\n").encode()


def fit(path_or_rows, *, as_frame=False, **flags):
    """The maximum-likelihood fit of a pilot's ratings, as ``deruvive-plan
    fit``: rows of the estimates (the keys of the command's CSV). Ratings
    are a file's path, or rows (dicts, tuples or a DataFrame) of the truth
    and the ratings of X and Y; ``columns``, ``reverse``, ``merge_x``,
    ``categories_x``, ... as the command takes them."""
    if isinstance(path_or_rows, (str, bytes, _os.PathLike)):
        name = _os.fsdecode(path_or_rows)
        text = _read(name, "a ratings file", "fit: ") if name != "-" else b""
        return _run("fit", flags, name, text, as_frame)
    return _run("fit", flags, "ratings", _ratings_csv(path_or_rows), as_frame)
