#!/usr/bin/perl
# perl po/man/cjk-lines.pl IN OUT: a translated manual page made to break
# and fill as Chinese text does. groff breaks lines only at blanks, which
# Chinese text has few of: each place between two Chinese characters where
# a line may end (not before a closing mark, not after an opening one) gets
# the zero-width break "\:", and the page is left-adjusted, so no line
# needs stretching, and not hyphenated: a Latin name inside Chinese text
# stays whole. Text lines longer than 80 bytes, as mandoc counts them
# (a character beyond ASCII as its escape, "\[u4E2D]"), are cut at a blank,
# or at a "\:" continued by "\c" (no blank where the lines join).
use strict;
use utf8;
use warnings;

my ($in, $out) = @ARGV;
die "usage: perl po/man/cjk-lines.pl IN OUT\n" unless defined $out;
open(my $source, '<:encoding(UTF-8)', $in) or die "$in: $!\n";
my @lines = <$source>;
close($source);

my $cjk = qr/[\p{Han}\x{3000}-\x{303F}\x{FF00}-\x{FFEF}\x{2018}\x{2019}\x{201C}\x{201D}]/;
my $closing = qr/[，。；：、！？）」』】》”’]/;
my $opening = qr/[（「『【《“‘]/;

sub bytes {
  my $n = 0;
  $n += ord($_) < 0x80 ? 1 : ord($_) > 0xFFFF ? 9 : 8 for split(//, $_[0]);
  return $n;
}

my @page;
my $literal = 0;  # between .EX and .EE, lines stand as written
for my $line (@lines) {
  chomp($line);
  $line =~ s/\s+$//;
  if ($line =~ /^[.']/) {
    $literal = 1 if $line =~ /^\.EX\b/;
    $literal = 0 if $line =~ /^\.EE\b/;
    push(@page, $line);
    push(@page, '.ad l', '.nh') if $line =~ /^\.TH\b/;
    next;
  }
  if ($literal) {
    push(@page, $line);
    next;
  }
  $line =~ s/(?<=$cjk)(?<!$opening)(?=$cjk)(?!$closing)/\\:/g;
  while (bytes($line) > 80) {
    my ($cut, $blank) = (-1, 0);
    while ($line =~ /( |\\:)/g) {
      my $after = pos($line);
      my $head = $1 eq ' ' ? substr($line, 0, $after - 1) : substr($line, 0, $after) . '\c';
      last if bytes($head) > 80 && $cut >= 0;
      ($cut, $blank) = ($after, $1 eq ' ');
    }
    last if $cut < 0;
    push(@page, $blank ? substr($line, 0, $cut - 1) : substr($line, 0, $cut) . '\c');
    $line = substr($line, $cut);
    $line = '\&' . $line if $line =~ /^[.']/;
  }
  push(@page, $line);
}

open(my $target, '>:encoding(UTF-8)', $out) or die "$out: $!\n";
print $target join("\n", @page), "\n";
close($target) or die "$out: $!\n";
