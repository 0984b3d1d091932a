# Shell code shared by the scripts that set up machines and builds; sourced,
# never run. It defines, and does nothing else:
#   step TEXT...             prints "== <script>: TEXT (at N s)", N counted
#                            from when this file was sourced
#   jobs                     compile jobs: the machine's cores, at most eight
#   host_release             the codename of the Debian release this machine runs
#   debian_one_line_entries RELEASE [TYPE]
#   debian_deb822_entries RELEASE [TYPE]
#                            this machine's apt entries for Debian's own suites
#                            of its release (the release, -updates, -security,
#                            -backports, -proposed-updates), written for RELEASE
#                            and for TYPE (deb, the default, or deb-src)
#   debian_archive_uri RELEASE   the URI of the entry for RELEASE itself
#   debian_key_files         the key files those entries name
#   use_private_apt DIR TYPE     an apt configuration of its own in DIR, with
#                            the host's release's entries as TYPE: the array
#                            private_apt holds the options for apt-get and
#                            apt-cache; the system's lists are left alone
# Another release is reached through the same archives as this machine's
# own (its mirror, its snapshot date, its keys), so a machine set to a
# snapshot of the archive gets that day's packages of every release.

step_started=$SECONDS
step() {
    echo "== ${step_prefix:-$(basename "$0")}: $* (at $((SECONDS - step_started)) s)"
}

# The machines this runs on are shared.
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then
    jobs=8
fi

# Both may be set before this file is sourced (its test does).
apt_etc=${apt_etc:-/etc/apt}
host_release=${host_release:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}

# Matches the suite field of an entry of the host's release.
debian_suites_pattern() {
    echo "^$host_release(-updates|-security|-backports|-proposed-updates|/updates)?\$"
}

debian_one_line_entries() {
    local release=$1 type=${2:-deb}
    local files=() file
    for file in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*.list; do
        [ -e "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    cat "${files[@]}" |
        awk -v suites="$(debian_suites_pattern)" -v from="$host_release" -v to="$release" \
            -v type="$type" '
            { sub(/#.*/, "") }
            $1 == "deb" {
                i = 2
                if ($2 ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
                if ($(i + 1) ~ suites) {
                    $1 = type
                    $(i + 1) = to substr($(i + 1), length(from) + 1)
                    print
                }
            }'
}

debian_deb822_entries() {
    local release=$1 type=${2:-deb}
    local file
    for file in "$apt_etc"/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        awk -v suites="$(debian_suites_pattern)" -v from="$host_release" -v to="$release" \
            -v type="$type" '
            BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; kept = ""; enabled = 1; fields = ""
                for (i = 1; i <= NF; i++) {
                    line = $i
                    if (line ~ /^#/) continue
                    if (line ~ /^Types:/) { types = line; continue }
                    if (line ~ /^Enabled: *no/) enabled = 0
                    if (line ~ /^Suites:/) {
                        n = split(substr(line, 8), names, " ")
                        for (j = 1; j <= n; j++)
                            if (names[j] ~ suites)
                                kept = kept " " to substr(names[j], length(from) + 1)
                        continue
                    }
                    fields = fields line "\n"
                }
                if (enabled && types ~ /[ \t]deb([ \t]|$)/ && kept != "")
                    printf "Types: %s\nSuites:%s\n%s\n", type, kept, fields
            }' "$file"
    done
}

debian_archive_uri() {
    local release=$1
    # sed reads to the end, so the writers never meet a closed pipe (pipefail).
    {
        debian_one_line_entries "$release" | awk -v suite="$release" '{
            i = 2
            if ($2 ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
            if ($(i + 1) == suite) print $i
        }'
        debian_deb822_entries "$release" | awk -v suite="$release" '
            BEGIN { RS = ""; FS = "\n" }
            $0 ~ "\nSuites:([^\n]* )?" suite "( |\n)" {
                for (i = 1; i <= NF; i++)
                    if ($i ~ /^URIs:/) { split(substr($i, 6), uris, " "); print uris[1] }
            }'
    } | sed -n 1p
}

debian_key_files() {
    { debian_deb822_entries "$host_release" | sed -n 's/^Signed-By: *\(\/[^ ]*\)$/\1/p'
      debian_one_line_entries "$host_release" | grep -o 'signed-by=[^] ]*' | cut -d= -f2-; } |
        sort -u
}

use_private_apt() {
    local dir=$1 type=$2
    private_apt=(-o "Dir::Etc::SourceList=$dir/sources.list"
                 -o "Dir::Etc::SourceParts=$dir/sources.list.d"
                 -o "Dir::State::Lists=$dir/lists"
                 -o "Dir::Cache=$dir/cache"
                 -o "APT::Sandbox::User=root")
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    debian_one_line_entries "$host_release" "$type" >"$dir/sources.list"
    debian_deb822_entries "$host_release" "$type" >"$dir/sources.list.d/debian.sources"
    if [ ! -s "$dir/sources.list" ] && [ ! -s "$dir/sources.list.d/debian.sources" ]; then
        echo "$(basename "$0"): no Debian $host_release entry in $apt_etc" >&2
        return 1
    fi
}
