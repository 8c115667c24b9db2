#!/usr/bin/env bash
# pip_install.sh PYTHON SOURCE PLAN: installs ./python with pip, offline and
# without build isolation, into a fresh virtual environment (which sees the
# system's pytest), then runs the module's tests against that installed copy.
set -euo pipefail
python=$1 source=$2 plan=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/python" -m pip install --quiet --no-index --no-build-isolation "$source/python"
cd "$work"  # away from the source tree, so that the installed package is the one imported
"$work/env/bin/python" -c 'import deruvive, sys; sys.exit("/env/" not in deruvive.__file__)'
DERUVIVE_PLAN=$plan "$work/env/bin/python" -m pytest -q -p no:cacheprovider "$source/python/tests"
