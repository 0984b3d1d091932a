#!/usr/bin/env bash
# CHANGELOG.md, the Debian changelog and the AppStream releases say the same:
# the same releases, newest first, with the same dates and the same items
# under the same kinds, and the newest release is the project's version.
# Reads each file on its own terms (dpkg-parsechangelog for the Debian one),
# not with the configure step that writes the metadata. The Debian changelog
# is committed (dpkg-buildpackage reads it before anything is built), and
# must also be, byte for byte, the one that step writes, signatures and
# dates included.
#   changelog_test.sh <CHANGELOG.md> <debian/changelog> <metainfo> <version>
#                     <changelog written by the configure step>
set -euo pipefail
markdown=$1
debian=$2
metainfo=$3
version=$4
generated=$5

if ! cmp -s "$generated" "$debian"; then
    echo "FAIL: $debian is not what CHANGELOG.md gives; after changing CHANGELOG.md, configure"
    echo "the build and copy $generated over it"
    diff -u "$debian" "$generated" || true
    exit 1
fi

if ! command -v dpkg-parsechangelog >/dev/null; then
    echo "SKIPPED: dpkg-parsechangelog is not installed (scripts/test installs it)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-parsechangelog -l "$debian" --all --format rfc822 >"$work/debian"

perl -CSD -Mstrict -Mwarnings - "$markdown" "$work/debian" "$metainfo" "$version" <<'PERL'
my ($markdown, $debian, $metainfo, $version) = @ARGV;
my $failures = 0;
sub fail { print "FAIL: @_\n"; ++$failures; }
sub slurp { open(my $in, '<', $_[0]) or die "$_[0]: $!"; local $/; return <$in>; }
sub squeeze { my $text = shift; $text =~ s/\s+/ /g; $text =~ s/^ | $//g; return $text; }

# Each source becomes a list of releases: version, date and one line per
# kind and item, "Kind: item text".
sub from_markdown {
    my @releases;
    my ($kind, $item, $unreleased, $seen_release) = ('', undef, 0, 0);
    my $end_item = sub { push @{$releases[-1]{items}}, "$kind: " . squeeze($item) if defined $item; $item = undef; };
    for (split /\n/, slurp($markdown)) {
        if (/^## /) {
            $end_item->() if @releases;
            if (/^## \[Unreleased\]$/) {
                fail("[Unreleased] is not the first section") if $seen_release;
                $unreleased = 1;
            } elsif (/^## \[(\d+\.\d+\.\d+)\] - (\d{4}-\d\d-\d\d)$/) {
                push @releases, { version => $1, date => $2, items => [] };
                ($unreleased, $seen_release, $kind) = (0, 1, '');
            } else {
                fail("CHANGELOG.md: not a release heading: $_");
            }
        } elsif (!@releases || $unreleased) {
            next;
        } elsif (/^### (.+)$/) {
            $end_item->();
            $kind = $1;
        } elsif (/^- (.+)$/) {
            $end_item->();
            $item = $1;
        } elsif (/^  +(.+)$/ && defined $item) {
            $item .= " $1";
        } elsif (!/^$/) {
            fail("CHANGELOG.md: a line that is no item: $_");
        }
    }
    $end_item->() if @releases;
    return @releases;
}

sub from_debian {
    my @releases;
    for my $stanza (split /\n\n/, slurp($debian)) {
        my ($entry_version) = $stanza =~ /^Version: (.+)$/m;
        my ($timestamp) = $stanza =~ /^Timestamp: (\d+)$/m;
        my ($changes) = $stanza =~ /^Changes:\n((?: .*\n?)*)/m;
        my @time = gmtime($timestamp);
        my %release = (version => $entry_version, items => [],
                       date => sprintf('%04d-%02d-%02d', $time[5] + 1900, $time[4] + 1, $time[3]));
        my ($kind, $item) = ('', undef);
        my $end_item = sub { push @{$release{items}}, "$kind: " . squeeze($item) if defined $item; $item = undef; };
        for (split /\n/, $changes) {
            if (/^   \* (.+)$/) { $end_item->(); $item = $1; }
            elsif (/^     (.+)$/ && defined $item) { $item .= " $1"; }
            elsif (/^   (\S.*):$/) { $end_item->(); $kind = $1; }
        }
        $end_item->();
        push @releases, \%release;
    }
    return @releases;
}

sub from_metainfo {
    my @releases;
    my ($block) = slurp($metainfo) =~ m{<releases>(.*)</releases>}s or return ();
    while ($block =~ m{<release version="([^"]+)" date="([^"]+)">(.*?)</release>}sg) {
        my %release = (version => $1, date => $2, items => []);
        my $body = $3;
        while ($body =~ m{<p>(.*?)</p>\s*<ul>(.*?)</ul>}sg) {
            my ($kind, $list) = ($1, $2);
            while ($list =~ m{<li>(.*?)</li>}sg) {
                my $text = $1;
                $text =~ s/&lt;/</g; $text =~ s/&gt;/>/g; $text =~ s/&amp;/&/g;
                push @{$release{items}}, "$kind: " . squeeze($text);
            }
        }
        push @releases, \%release;
    }
    return @releases;
}

my @expected = from_markdown();
fail("CHANGELOG.md has no release") unless @expected;
if (@expected && $expected[0]{version} ne $version) {
    fail("the newest release in CHANGELOG.md is $expected[0]{version}, the project's version is $version");
}
for my $i (1 .. $#expected) {
    my ($newer, $older) = @expected[$i - 1, $i];
    fail("$older->{version} comes after $newer->{version}, which is not newer")
        if system('dpkg', '--compare-versions', $newer->{version}, 'gt', $older->{version}) != 0;
    fail("$older->{version} is dated after $newer->{version}") if $older->{date} gt $newer->{date};
}

# The metadata drops the Markdown's code quotes; nothing else differs.
my %sources = ('the Debian changelog' => [from_debian()], 'the AppStream metadata' => [from_metainfo()]);
for my $source (sort keys %sources) {
    my @got = @{$sources{$source}};
    my $plain = $source =~ /AppStream/;
    fail("$source has " . @got . " releases, CHANGELOG.md " . @expected) if @got != @expected;
    for my $i (0 .. $#expected) {
        my ($want, $have) = ($expected[$i], $got[$i]);
        last unless $have;
        if ($have->{version} ne $want->{version}) {
            fail("$source: release $i is $have->{version}, in CHANGELOG.md $want->{version}");
            next;
        }
        fail("$source: $want->{version} is dated $have->{date}, in CHANGELOG.md $want->{date}")
            if $have->{date} ne $want->{date};
        my @want_items = map { my $t = $_; $t =~ s/`//g if $plain; $t } @{$want->{items}};
        my $want_text = join("\n", @want_items);
        my $have_text = join("\n", @{$have->{items}});
        fail("$source: the items of $want->{version} differ:\n--- CHANGELOG.md\n$want_text\n--- $source\n$have_text")
            if $want_text ne $have_text;
        fail("$source: release $want->{version} has no items") unless @{$have->{items}};
    }
}
print "releases checked: " . join(', ', map { "$_->{version} ($_->{date})" } @expected) . "\n";
exit($failures ? 1 : 0);
PERL
