#!/bin/sh
# Runs one of the build's own steps (a custom command, or cpack for the
# package target) as a repeatable build needs it: with the build's one time,
# and making its files 0644 and 0755 whatever the builder's umask, since
# archives record the modes of the files they are made from.
#   reproducible_step.sh <SOURCE_DATE_EPOCH> <command> [arguments]
SOURCE_DATE_EPOCH=$1
export SOURCE_DATE_EPOCH
shift
umask 022
exec "$@"
