"""Puts the package of this source tree first on the path for the tests."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import velnotra  # noqa: E402,F401
