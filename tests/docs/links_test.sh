#!/usr/bin/env bash
# Every relative link of the given Markdown files leads to a file that
# exists, and a link's #anchor to a heading of the file it leads to (named
# as GitHub names headings: lower case, punctuation dropped, spaces as
# hyphens, a repeated heading numbered). Links to web addresses are not
# followed; code blocks and code spans are not read for links.
#   links_test.sh <file.md>...
set -euo pipefail
perl -CSDA -Mstrict -Mwarnings -MFile::Basename=dirname - "$@" <<'PERL'
my %anchors_of;
sub slurp { open(my $in, '<:encoding(UTF-8)', $_[0]) or die "$_[0]: $!"; local $/; return <$in>; }
# The text outside fenced code blocks.
sub unfenced {
    my $text = shift;
    $text =~ s/^(```|~~~).*?^\1[^\n]*$//msg;
    return $text;
}
# The same with code spans blanked, where links are looked for.
sub prose {
    my $text = unfenced(shift);
    $text =~ s/`[^`\n]*`//g;
    return $text;
}
sub anchors {
    my $file = shift;
    return $anchors_of{$file} //= do {
        my (%anchors, %count);
        for (split /\n/, unfenced(slurp($file))) {
            next unless /^#{1,6}\s+(.*?)\s*#*\s*$/;
            my $slug = lc $1;
            $slug =~ s/`//g;
            $slug =~ s/[^\p{L}\p{N}\p{M} _-]//g;
            $slug =~ s/ /-/g;
            my $n = $count{$slug}++;
            $anchors{$n ? "$slug-$n" : $slug} = 1;
        }
        \%anchors;
    };
}
my $broken = 0;
for my $file (@ARGV) {
    my $text = prose(slurp($file));
    my @targets = $text =~ /\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)/g;
    push @targets, $text =~ /^\s*\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+"[^"]*")?\s*$/mg;
    for my $target (@targets) {
        next if $target =~ /^[a-z][a-z0-9+.-]*:/i;
        my ($path, $anchor) = $target =~ /^([^#]*)(?:#(.*))?$/;
        my $resolved = $path eq '' ? $file : dirname($file) . '/' . $path;
        if (!-e $resolved) {
            print "$file: $target: no such file\n";
            ++$broken;
        } elsif (defined $anchor && $anchor ne '' && -f $resolved && $resolved =~ /\.md$/
                 && !anchors($resolved)->{$anchor}) {
            print "$file: $target: no such heading\n";
            ++$broken;
        }
    }
}
print $broken ? "$broken broken links\n" : "every link of " . @ARGV . " files resolves\n";
exit($broken ? 1 : 0);
PERL
