#!/usr/bin/env python3
"""make_manpage: sequora-cli's man page, made from what `sequora-cli --help` prints, so the two
always say the same; and the check that a page still says what --help says.

    make_manpage.py CLI OUT.1            writes OUT.1 and OUT.1.gz
    make_manpage.py --check CLI PAGE.1   exit 1 when PAGE.1 and CLI --help differ in any word,
                                         or when groff (if present) warns about the page

The help text's shape: a "Usage:" line, a description up to the first blank line, then headings
(unindented lines ending in ':') over option lines ("  --opt ARG   what it does", further lines
of the description indented deeper), and unindented closing lines (NOTES). Some headings are
sections of their own: "New names:", "Output:", "Files:" and "See also:" (indented paragraph
text), "Examples:" (a line of what it does, ending in ':', over the command's lines indented
deeper), "Exit status:" ("  N   what it means", further lines indented deeper) and
"Environment:" ("  NAME   what it does", further lines indented deeper).
"""
import gzip
import re
import shutil
import subprocess
import sys

SUMMARY = "show and give numbered new names to files and folders"


def run(cli, option):
    return subprocess.run([cli, option], check=True, capture_output=True, text=True).stdout


# Headings that are sections of the page of their own, with the section's title.
OWN_SECTIONS = {"New names:": "NEW NAMES", "Examples:": "EXAMPLES", "Exit status:": "EXIT STATUS",
                "Output:": "OUTPUT", "Environment:": "ENVIRONMENT", "Files:": "FILES",
                "See also:": "SEE ALSO"}
# Own sections whose lines are one paragraph.
PARAGRAPHS = ("NEW NAMES", "OUTPUT", "FILES", "SEE ALSO")


def parse(help_text):
    lines = help_text.rstrip("\n").split("\n")
    if not lines[0].startswith("Usage: "):
        sys.exit("make_manpage: --help does not start with 'Usage: '")
    synopsis = lines[0][len("Usage: "):]
    i = 1
    description = []
    while i < len(lines) and lines[i].strip():
        description.append(lines[i].strip())
        i += 1
    sections = []  # (heading, [(term, [description lines])]) under OPTIONS
    own = {}  # title -> [(term, [lines])] for OWN_SECTIONS; a paragraph's term is None
    notes = []
    current = None  # the title of the own section being read
    for line in lines[i:]:
        if not line.strip():
            continue
        indent = len(line) - len(line.lstrip(" "))
        if indent == 0:
            current = None
            if line.endswith(":"):
                if line in OWN_SECTIONS:
                    current = OWN_SECTIONS[line]
                    own[current] = []
                else:
                    sections.append((line, []))
            else:
                notes.append(line.strip())
            continue
        if current in PARAGRAPHS:
            own[current].append((None, [line.strip()]))
        elif current == "EXAMPLES":
            if indent == 2:
                own[current].append((line.strip(), []))
            else:
                own[current][-1][1].append(line[4:])
        elif current in ("EXIT STATUS", "ENVIRONMENT"):
            if indent == 2:
                # An exit code is one word; a variable's names end where two blanks do.
                term, _, text = line.strip().partition(" " if current == "EXIT STATUS" else "  ")
                own[current].append((term, [text.strip()] if text.strip() else []))
            else:
                own[current][-1][1].append(line.strip())
        elif line.startswith("  -"):
            term, _, text = line.strip().partition("  ")
            if not sections:
                sections.append(("", []))
            sections[-1][1].append((term.strip(), [text.strip()] if text.strip() else []))
        elif indent >= 4 and sections and sections[-1][1]:
            sections[-1][1][-1][1].append(line.strip())
        else:
            notes.append(line.strip())
    return synopsis, description, sections, own, notes


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def term_markup(term):
    """Option names in bold, their arguments in italics."""
    words = []
    for word in term.split(" "):
        name = word.rstrip(",")
        font = "B" if name.startswith("-") else "I"
        words.append("\\f%s%s\\fR%s" % (font, escape(name), word[len(name):]))
    return " ".join(words)


def make_page(help_text, version_text):
    synopsis, description, sections, own, notes = parse(help_text)
    name, _, rest = synopsis.partition(" ")
    out = ['.TH SEQUORA\\-CLI 1 "" "%s" "User Commands"' % escape(version_text.strip()),
           ".SH NAME", "%s \\- %s" % (escape(name), escape(SUMMARY)),
           ".SH SYNOPSIS", ".B %s" % escape(name), escape(rest),
           ".SH DESCRIPTION"]
    out += [escape(line) for line in description]
    if "NEW NAMES" in own:
        out.append('.SH "NEW NAMES"')
        out += [escape(text[0]) for _, text in own["NEW NAMES"]]
    out.append(".SH OPTIONS")
    for heading, options in sections:
        if heading:
            out += [".SS", escape(heading)]
        for term, text in options:
            out += [".TP", term_markup(term)] + [escape(line) for line in text]
    if "EXAMPLES" in own:
        out.append(".SH EXAMPLES")
        for what, commands in own["EXAMPLES"]:
            out += [".PP", escape(what), ".RS", ".nf"]
            out += [escape(command) for command in commands]
            out += [".fi", ".RE"]
    if "OUTPUT" in own:
        out.append(".SH OUTPUT")
        out += [escape(text[0]) for _, text in own["OUTPUT"]]
    for title in ("EXIT STATUS", "ENVIRONMENT"):
        if title in own:
            out.append('.SH "%s"' % title)
            for term, text in own[title]:
                out += [".TP", ".B %s" % escape(term)] + [escape(line) for line in text]
    if "FILES" in own:
        out.append(".SH FILES")
        out += [escape(text[0]) for _, text in own["FILES"]]
    if notes:
        out += [".SH NOTES"] + [escape(line) for line in notes]
    if "SEE ALSO" in own:
        out.append('.SH "SEE ALSO"')
        out += [escape(text[0]) for _, text in own["SEE ALSO"]]
    return "\n".join(out) + "\n"


def page_words(page):
    """The words a reader sees in the page, without its title, NAME section and headings."""
    words = []
    in_name = False
    for line in page.split("\n"):
        if line.startswith("."):
            macro, _, args = line.partition(" ")
            if macro == ".SH":
                in_name = args == "NAME"
                continue
            if macro == ".B" and not in_name:
                line = args
            else:
                continue
        if in_name:
            continue
        text = re.sub(r"\\f[BIRP]", "", line)
        text = text.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")
        words += text.split()
    return words


def check(cli, page_path):
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    # All but "Usage:", and the headings that are the page's own section titles.
    help_lines = [line for line in run(cli, "--help").split("\n") if line not in OWN_SECTIONS]
    help_words = "\n".join(help_lines).split()[1:]
    seen = page_words(page)
    if seen != help_words:
        at = next((k for k, (a, b) in enumerate(zip(seen, help_words)) if a != b),
                  min(len(seen), len(help_words)))
        print("%s differs from --help at word %d: page %r, --help %r" %
              (page_path, at, seen[at:at + 6], help_words[at:at + 6]))
        return 1
    if shutil.which("groff"):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page_path],
                                capture_output=True, text=True)
        if result.returncode != 0 or result.stderr.strip():
            print("groff warns about %s:\n%s" % (page_path, result.stderr))
            return 1
    print("%s says what --help says (%d words)" % (page_path, len(seen)))
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--check":
        sys.exit(check(argv[2], argv[3]))
    if len(argv) != 3:
        sys.exit(__doc__)
    cli, out = argv[1], argv[2]
    page = make_page(run(cli, "--help"), run(cli, "--version"))
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)
    # No file name or time stamp in the archive: the same page gives the same bytes.
    with open(out + ".gz", "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                                                       mtime=0, compresslevel=9) as z:
        z.write(page.encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv)
