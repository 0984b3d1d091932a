#!/usr/bin/env bash
# The AppStream metadata judged by appstreamcli: warnings and errors fail,
# hints and notes are shown. The test is skipped, visibly, without the tool.
#   metainfo_validate.sh <metainfo file>
#
# One warning is answered on purpose. AppStream 1.0 (Debian 13) asks for the
# project's homepage (url-homepage-missing), and Quillfen has no published
# address yet. When it has one, the metainfo gets
#     <url type="homepage">ADDRESS</url>
# after <launchable>, and the override below goes. Until then that one tag is
# shown as a note; every other check keeps its severity. An AppStream that
# lacks the check (0.16, Debian 12) refuses to override it, and runs as it is.
set -euo pipefail
metainfo=$1
if ! command -v appstreamcli >/dev/null; then
    echo "SKIPPED: appstreamcli is not installed (scripts/test installs it)"
    exit 77
fi
overrides=(--override=url-homepage-missing=info)
tried=$(appstreamcli validate --no-net "${overrides[@]}" "$metainfo" 2>&1 || true)
if grep -q "'url-homepage-missing' is not recognized" <<<"$tried"; then
    overrides=()
fi
appstreamcli validate --no-net "${overrides[@]}" "$metainfo"
