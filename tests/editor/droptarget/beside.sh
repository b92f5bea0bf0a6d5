#!/bin/sh
# Runs the drop target beside a program on the same display, then runs the program in this process's
# place, so that guishot drives the program's window while a drag from it can end on the drop target.
#   beside.sh DROP_TARGET PROGRAM [ARGS...]
# The drop target's window stands at DROP_X, DROP_Y (default 1410, 100), it prints every drop to
# DROP_LOG (default ./drop.log) and ends by itself after DROP_SECONDS (default 150).
target=$1
shift
"$target" --x "${DROP_X:-1410}" --y "${DROP_Y:-100}" --seconds "${DROP_SECONDS:-150}" >"${DROP_LOG:-drop.log}" 2>&1 &
exec "$@"
