"""The Python module's time per call on the request of bench/api_bench.cpp:
a 10-by-10 study's power of every test at the report's twelve sizes and
three alpha levels (288 rows), through deruvive.power (keyword arguments
made into flags, rows into dicts) and through the compiled run_plan alone;
the area test at one alpha level (12 rows); and a simulation on 1 and 4
threads. The command's warnings are silenced (they are the same each call). Prints one line per figure, in microseconds
(milliseconds for the simulation), the best of several repeats of timeit.

    PYTHONPATH=build/bench/python python3 bench/python_bench.py
"""

import timeit
import warnings

import deruvive
from deruvive import _deruvive

FPFS = (0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8)
MODEL = dict(x=(1.5, 0.8), y=(1.2, 1.1), r=(0.3, 0.5), ratio=1, fpf_x=FPFS, fpf_y=FPFS)
FLAGS = [("x", ["1.5,0.8"]), ("y", ["1.2,1.1"]), ("r", ["0.3,0.5"]), ("ratio", ["1"]),
         ("fpf-x", [",".join(str(f) for f in FPFS)]), ("fpf-y", [",".join(str(f) for f in FPFS)])]


def best(call, number):
    return min(timeit.repeat(call, number=number, repeat=7)) / number


def main():
    warnings.simplefilter("ignore")
    power = best(lambda: deruvive.power(**MODEL), 200) * 1e6
    compiled = best(lambda: _deruvive.run_plan("power", FLAGS, b""), 200) * 1e6
    print(f"python_power_us {power:.1f}")
    print(f"python_run_plan_us {compiled:.1f}")
    twelve = best(lambda: deruvive.power(**MODEL, tests="area", alpha=0.05), 500) * 1e6
    print(f"python_power_twelve_rows_us {twelve:.1f}")
    for threads in (1, 4):
        kwargs = dict(MODEL, sizes=100, replicates=400, tests="area", threads=threads)
        ms = best(lambda: deruvive.simulate(**kwargs), 3) * 1e3
        print(f"python_simulate_{threads}_threads_ms {ms:.1f}")


if __name__ == "__main__":
    main()
