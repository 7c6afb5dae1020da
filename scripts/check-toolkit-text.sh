#!/usr/bin/env bash
# Fails, listing file:line, where code of the framework and the card panel hands one of our
# texts to the toolkit's text type other than through ToJuceString / EightBitToJuceString
# (runtime/XToolkitText.cpp, the one file allowed to). The toolkit trusts UTF-8 and
# overruns its buffer on overlong forms; its plain char constructor reads bytes as ASCII.
#
# What it finds, in code (comments and the insides of string constants are not looked at):
#  1. any fromUTF8 call;
#  2. a toolkit character pointer (CharPointer_UTF8, _ASCII, ...) made from bytes;
#  3. a juce::String, StringRef, Identifier, File, XmlElement or var made explicitly from
#     one of our texts;
#  4. one of our texts handed straight to a juce:: function or to one of the toolkit's
#     text-taking members;
#  5. one of our texts made into the toolkit's text without being named: a toolkit text
#     initialised or assigned from it (`juce::String s = name;`, `s = name;`, `s += name;`),
#     or joined to a toolkit text with + (`juce::String("x") + name`, `name + s`), which
#     reads it as UTF-8 on trust or as ASCII.
# "Our text" is x.CStr(), s.c_str(), s.data(), ToUTF8(), a name whose nearest declaration
# before it in the file is a char pointer or array or a std::string, or a string constant
# that is not plain ASCII. Plain ASCII is read from the constant's own characters and
# escapes ("Audio\xe2\x80\xa6" is not), and a constant array or pointer set to a plain
# ASCII constant counts as one. "A toolkit text" is a juce:: expression, a ToJuceString
# call, or a name declared (in the file, or for a .cpp in its .h) as a juce:: text type.
# Usage: scripts/check-toolkit-text.sh [FOLDER...]  (default: every folder of the programs'
# code; the tests, fuzz programs and benchmarks hand malformed bytes to the toolkit on
# purpose, to check its reading of them)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(foundation runtime model gui apps platform)

mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ ${#files[@]} -eq 0 ] && exit 0

perl - "${files[@]}" <<'PERL'
use strict;
use warnings;

my $allowed = 'runtime/XToolkitText.cpp';
# The toolkit's members that take a text and that our code calls on toolkit objects. Our own
# classes name their members with a capital first letter, the toolkit with a small one.
my $members = join '|', qw(
    setAttribute getStringAttribute getIntAttribute getDoubleAttribute getBoolAttribute
    hasAttribute removeAttribute getChildByName getChildByAttribute getChildWithTagNameIterator
    getChildFile getSiblingFile withFileExtension setName setTitle setText setButtonText
    setTooltip setHelpText insertTextAtCaret addItem addSubMenu addSectionHeader addTokens
    drawText drawSingleLineText drawFittedText drawMultiLineText copyTextToClipboard
    getStringWidth getStringWidthFloat equalsIgnoreCase startsWith startsWithIgnoreCase
    endsWith endsWithIgnoreCase contains containsIgnoreCase indexOf indexOfIgnoreCase
    replace upToFirstOccurrenceOf fromFirstOccurrenceOf setValue getValue containsKey
    getEntry getIndexOfFileName setTypefaceName addTextElement createNewChildElement
    setTagName hasTagName setProperty getProperty);
my $types = 'String|StringRef|Identifier|File|XmlElement|var|URL';
my $converters = '(?:ToJuceString|EightBitToJuceString|AfxToolkitText)';

my $failed = 0;

# Replaces comments and the insides of string and character constants with spaces, keeping
# the line breaks; a string constant becomes "A" when plain ASCII, "N" when not.
sub strip {
    my ($text) = @_;
    my $out = '';
    my $i = 0;
    my $n = length $text;
    while ($i < $n) {
        my $c = substr($text, $i, 1);
        my $two = substr($text, $i, 2);
        if ($two eq '//') {
            my $end = index($text, "\n", $i);
            $end = $n if $end < 0;
            $out .= ' ' x ($end - $i);
            $i = $end;
        } elsif ($two eq '/*') {
            my $end = index($text, '*/', $i + 2);
            $end = $end < 0 ? $n : $end + 2;
            (my $gap = substr($text, $i, $end - $i)) =~ s/[^\n]/ /g;
            $out .= $gap;
            $i = $end;
        } elsif ($c eq '"' || $c eq "'") {
            my $j = $i + 1;
            my $ascii = 1;
            while ($j < $n && substr($text, $j, 1) ne $c) {
                my $d = substr($text, $j, 1);
                if ($d eq '\\') {
                    my $e = substr($text, $j + 1, 1);
                    if ($e eq 'x') {
                        my ($hex) = substr($text, $j + 2) =~ /^([0-9A-Fa-f]+)/;
                        $ascii = 0 if !defined $hex || hex($hex) > 0x7F;
                        $j += 2 + (defined $hex ? length $hex : 0);
                        next;
                    }
                    if ($e =~ /[0-7]/) {
                        my ($oct) = substr($text, $j + 1) =~ /^([0-7]{1,3})/;
                        $ascii = 0 if oct($oct) > 0x7F;
                        $j += 1 + length $oct;
                        next;
                    }
                    $ascii = 0 if $e =~ /[uU]/;
                    $j += 2;
                    next;
                }
                last if $d eq "\n";
                $ascii = 0 if ord($d) > 0x7E || ord($d) < 0x20;
                $j++;
            }
            my $body = substr($text, $i + 1, $j - $i - 1);
            (my $gap = $body) =~ s/[^\n]/ /g;
            $out .= $c eq '"' ? '"' . ($ascii ? 'A' : 'N') . '"' . $gap : "'$gap'";
            $i = $j + 1;
        } else {
            $out .= $c;
            $i++;
        }
    }
    return $out;
}

# The text from an opening bracket to its partner.
sub bracketed {
    my ($code, $open) = @_;
    my $depth = 0;
    for (my $i = $open; $i < length $code; $i++) {
        my $c = substr($code, $i, 1);
        $depth++ if $c eq '(' || $c eq '{' || $c eq '[';
        $depth-- if $c eq ')' || $c eq '}' || $c eq ']';
        return substr($code, $open + 1, $i - $open - 1) if $depth == 0;
    }
    return substr($code, $open + 1);
}

# The top-level arguments of an argument list.
sub arguments {
    my ($list) = @_;
    my @args;
    my $depth = 0;
    my $current = '';
    for my $c (split //, $list) {
        $depth++ if $c =~ /[(\[{<]/ && $c ne '<';
        $depth-- if $c =~ /[)\]}]/;
        if ($c eq ',' && $depth == 0) {
            push @args, $current;
            $current = '';
        } else {
            $current .= $c;
        }
    }
    push @args, $current if $current =~ /\S/;
    s/^\s+|\s+$//g for @args;
    return @args;
}

# The operand before and after an operator at [$at, $end): back or forward to the nearest
# delimiter outside brackets. A chain of + stays whole on the left ("a + b" before "+ c").
sub leftOperand {
    my ($code, $at) = @_;
    my $depth = 0;
    my $i = $at - 1;
    for (; $i >= 0; $i--) {
        my $c = substr($code, $i, 1);
        if ($c =~ /[)\]}]/) { $depth++; next; }
        if ($c =~ /[(\[{]/) { last if $depth == 0; $depth--; next; }
        next if $depth > 0;
        if ($c eq ':') {
            if ($i > 0 && substr($code, $i - 1, 1) eq ':') { $i--; next; }
            last;
        }
        next if $c eq '>' && $i > 0 && substr($code, $i - 1, 1) eq '-';
        last if $c =~ /[;,=?!&|<>]/;
    }
    (my $operand = substr($code, $i + 1, $at - $i - 1)) =~ s/^\s+|\s+$//g;
    $operand =~ s/^(?:return|throw)\s+//;
    return $operand;
}

sub rightOperand {
    my ($code, $end, $stopAtPlus) = @_;
    my $depth = 0;
    my $i = $end;
    for (; $i < length $code; $i++) {
        my $c = substr($code, $i, 1);
        if ($c =~ /[(\[{]/) { $depth++; next; }
        if ($c =~ /[)\]}]/) { last if $depth == 0; $depth--; next; }
        next if $depth > 0;
        if ($c eq ':') {
            if (substr($code, $i + 1, 1) eq ':') { $i++; next; }
            last;
        }
        if ($c eq '-' && substr($code, $i + 1, 1) eq '>') { $i++; next; }
        last if $c =~ /[;,=?&|<>]/ || ($stopAtPlus && $c eq '+');
    }
    (my $operand = substr($code, $end, $i - $end)) =~ s/^\s+|\s+$//g;
    return $operand;
}

for my $file (@ARGV) {
    next if $file eq $allowed;
    open my $in, '<', $file or die "$file: $!";
    local $/;
    my $code = strip(scalar <$in>);
    close $in;

    # What each name was declared as, where: our byte texts ('b') are char pointers and
    # arrays and std::string, except constant arrays and pointers set to a plain ASCII
    # constant; toolkit texts ('t') are of a juce:: text type. A use takes the nearest
    # declaration before it; a .cpp's header declares before the whole file.
    my %declared;
    (my $header = $file) =~ s/\.cpp$/.h/;
    my @sources = ([$code, 0]);
    if ($header ne $file && -f $header) {
        open my $h, '<', $header or die "$header: $!";
        push @sources, [strip(scalar <$h>), 1];
        close $h;
    }
    for my $source (@sources) {
        my ($text, $before) = @$source;
        while ($text =~ /\b(?:char\s+const|const\s+char|char)\s*(?:\*\s*(?:const\s+)?|\s)(\w+)\s*(?:\[\s*\]\s*)?(?:(=\s*"A"\s*;)|(?=[\[,)=;]))/g) {
            my ($name, $at, $initialised) = ($1, $-[0], defined $2);
            my $from = $at > 16 ? $at - 16 : 0;
            my $constant = $initialised && substr($text, $from, $+[1] - $from) =~ /\bconst(?:expr)?\b/;
            push @{$declared{$name}}, [$before ? -1 : $at, $constant ? 'o' : 'b'];
        }
        while ($text =~ /\b([A-Za-z_][\w:]*(?:<[^<>;()]*>)?)\s+(?:const\s*)?[&*]?\s*(\w+)\s*(?=[,)=;({\[])/g) {
            my ($type, $name, $at, $end) = ($1, $2, $-[0], $+[0]);
            next if $type =~ /^(?:char|const|unsigned|signed|return|else|case|delete|new|throw|goto|typename|class|struct|namespace|using|operator|constexpr|static|inline|virtual|explicit|friend)$/;
            my $kind = $type eq 'std::string' ? 'b' : 'o';
            $kind = 't' if $type =~ /^juce::(?:$types)$/
                || ($type eq 'auto' && substr($text, $end, 80) =~ /^\s*=\s*(?:juce::(?:$types)\b|$converters\s*\()/);
            push @{$declared{$name}}, [$before ? -1 : $at, $kind];
        }
    }
    my $declaredAs = sub {
        my ($name, $at) = @_;
        my ($nearest, $kind) = (-2, 'o');
        for my $d (@{$declared{$name} // []}) {
            ($nearest, $kind) = @$d if $d->[0] < $at && $d->[0] > $nearest;
        }
        return $kind;
    };
    my $declaredBytes = sub { return $declaredAs->(@_) eq 'b' };
    my $isBytes = sub {
        my ($arg, $at) = @_;
        return 1 if $arg =~ /"N"/;
        return 1 if $arg =~ /(?:\.|->)(?:CStr|c_str|data)\s*\(\s*\)\s*$/ || $arg =~ /\bToUTF8\s*\(\s*\)\s*$/;
        return 1 if $arg =~ /^(\w+)$/ && $declaredBytes->($1, $at);
        return 0;
    };
    my %said;
    my $report = sub {
        my ($at, $why) = @_;
        my $line = 1 + (substr($code, 0, $at) =~ tr/\n//);
        return if $said{$line}++;
        print "$file:$line: $why\n";
        $failed = 1;
    };

    while ($code =~ /\bfromUTF8\b/g) {
        $report->($-[0], 'fromUTF8 on our text: use ToJuceString');
    }
    while ($code =~ /\bCharPointer_(?:UTF8|ASCII|UTF16|UTF32)\s*(?:\w+\s*)?[({]/g) {
        $report->($-[0], 'toolkit character pointer made from bytes: use ToJuceString');
    }
    # Explicit constructions of the toolkit's text-taking types.
    while ($code =~ /(?:\bjuce::(?:$types)\b(?:\s+(?:const\s+)?\w+)?\s*|make_unique<\s*juce::(?:$types)\s*>\s*)([({])/g) {
        my ($at, $open) = ($-[0], $-[1]);
        my $head = substr($code, $at, $open - $at);
        # A declaration of a function returning such a type is not a construction.
        next if $head =~ /\b(?:$types)\s+\w+\s*$/ && substr($code, $open) =~ /^\((?:\s*\)|[^()]*\b(?:char|int|bool|long|void|size_t|XString|XUString|juce::|\w+\s*[&*])\b)/;
        my @args = arguments(bracketed($code, $open));
        next unless @args;
        my $first = $args[0];
        next unless $isBytes->($first, $at);
        $report->($at, "toolkit text made from our text ($first): use ToJuceString");
    }
    # A toolkit text: a juce:: expression, a conversion's result, or a name declared as one,
    # followed by nothing but the toolkit's (small-letter) members.
    my $isToolkit = sub {
        my ($operand, $at) = @_;
        return 0 if $operand =~ /(?:\.|->)[A-Z]\w*\s*\(/;
        return 1 if $operand =~ /^(?:::)?juce::/ || $operand =~ /^$converters\s*\(/;
        return 1 if $operand =~ /^(?:this->)?(\w+)\b/ && $declaredAs->($1, $at) eq 't';
        return 0;
    };
    # Implicit conversions: a toolkit text initialised or assigned from our text ...
    while ($code =~ /(?<![=!<>+\-*\/%&|^])(\+?=)(?!=)/g) {
        my ($at, $end, $op) = ($-[1], $+[1], $1);
        my $left = leftOperand($code, $at);
        my $right = rightOperand($code, $end, 0);
        next unless $isBytes->($right, $at);
        my $declaration = $op eq '=' && $left =~ /^(?:static\s+)?(?:const\s+)?juce::(?:$types)\b/;
        next unless $declaration || $isToolkit->($left, $at);
        $report->($at, "our text ($right) made into a toolkit text by $op: use ToJuceString");
    }
    # ... or joined to one with +.
    while ($code =~ /(?<![+=])\+(?![+=])/g) {
        my ($at, $end) = ($-[0], $+[0]);
        my $left = leftOperand($code, $at);
        my $right = rightOperand($code, $end, 1);
        (my $last = $left) =~ s/^.*\+\s*//s;
        if (($isBytes->($right, $at) && $isToolkit->($left, $at))
            || ($isBytes->($last, $at) && $isToolkit->($right, $at))) {
            $report->($at, "our text joined to a toolkit text with +: use ToJuceString");
        }
    }
    # Our texts handed straight to the toolkit's functions and text-taking members.
    while ($code =~ /(?:\bjuce::[\w:]+|(?:\.|->)(?:$members))\s*\(/g) {
        my ($at, $open) = ($-[0], $+[0] - 1);
        for my $arg (arguments(bracketed($code, $open))) {
            next unless $isBytes->($arg, $at);
            $report->($at, "our text ($arg) handed to the toolkit: use ToJuceString");
            last;
        }
    }
}
exit $failed;
PERL
