#!/bin/bash
# Runs one Windows console test program in a private Wine session; its exit status is the test's.
set -u
. "$(dirname "$0")/../../tests/wine/session.sh"
wine_session_start || exit 1
timeout 60 wine "$@"
