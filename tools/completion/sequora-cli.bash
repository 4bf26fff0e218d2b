# bash completion for sequora-cli: its options, the words some of them take, the recorded runs
# after --undo, and paths.
_sequora_cli() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  # "--sort=" is three words where '=' breaks words (the default): "--sort", "=" and the value.
  if [[ "$cur" == "=" ]]; then
    cur=""
  elif [[ "$prev" == "=" && $COMP_CWORD -ge 2 ]]; then
    prev="${COMP_WORDS[COMP_CWORD-2]}"
  fi
  case "$prev" in
    --sort) COMPREPLY=($(compgen -W "name natural given time size taken" -- "$cur")); return ;;
    --number-at) COMPREPLY=($(compgen -W "front end" -- "$cur")); return ;;
    --order) COMPREPLY=($(compgen -W "safe list" -- "$cur")); return ;;
    --spaces) COMPREPLY=($(compgen -W "keep remove underscore" -- "$cur")); return ;;
    --files-from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --undo)
      # The recorded runs, by their numbers (the first column of the listing).
      if [[ "$cur" != -* ]]; then
        COMPREPLY=($(compgen -W "$(sequora-cli --history 2>/dev/null | tail -n +2 | cut -f1)" \
          -- "$cur"))
        return
      fi
      ;;
    --start|--count|--pad|--of|--sep|--base) return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "--start --count --pad --of --sep --base --number-at --renumber
      --lower-ext --keep-ext --spaces --settings --sort --reverse --per-folder --order
      --files-from --null --json --print0 -q --quiet --apply --skip-problems --check
      --no-record --no-wait --undo --history -h --help --version" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _sequora_cli sequora-cli
