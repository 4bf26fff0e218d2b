#!/usr/bin/env python3
"""check_completion: every option `sequora-cli --help` lists is offered by the bash, zsh and
fish completions, and they offer none it does not list.

    check_completion.py CLI BASH ZSH FISH
"""
import re
import subprocess
import sys


def options_in_help(cli):
    text = subprocess.run([cli, "--help"], check=True, capture_output=True, text=True).stdout
    found = set()
    for line in text.split("\n"):
        if line.startswith("  -"):
            found.update(re.findall(r"(?<![\w-])--?[a-z][a-z0-9-]*", line.strip().split("  ")[0]))
    return found


OPTION = r"(?<![\w-])(--?[a-z][a-z0-9-]*)"


def options_in(path, kind):
    text = open(path, encoding="utf-8").read()
    if kind == "bash":
        # The word list offered where an option is being typed.
        words = text.split('compgen -W "--start', 1)[1].split('" -- "$cur"', 1)[0]
        return set(re.findall(OPTION, "--start" + words))
    if kind == "zsh":
        found = set(re.findall(r"'\*?(--[a-z0-9-]+)[=\[]", text))
        found |= set(re.findall(r"\)(--[a-z0-9-]+)\[", text))
        found |= set(re.findall(r"[{,](--?[a-z0-9-]+)(?=[},])", text))
        return found
    found = {"--" + o for o in re.findall(r"-l ([a-z0-9-]+)", text)}
    return found | {"-" + o for o in re.findall(r"-s ([a-z])\b", text)}


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    wanted = options_in_help(argv[1])
    failed = 0
    for path, kind in ((argv[2], "bash"), (argv[3], "zsh"), (argv[4], "fish")):
        offered = options_in(path, kind)
        missing, extra = wanted - offered, offered - wanted
        if missing or extra:
            print("%s: missing %s, not in --help %s" % (path, sorted(missing), sorted(extra)))
            failed = 1
    if not failed:
        print("the completions offer the %d options --help lists" % len(wanted))
    sys.exit(failed)


if __name__ == "__main__":
    main(sys.argv)
