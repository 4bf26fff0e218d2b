# bash completion for sequora-cli: its options, the words some of them take, and paths.
_sequora_cli() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    --sort) COMPREPLY=($(compgen -W "name natural given time size taken" -- "$cur")); return ;;
    --number-at) COMPREPLY=($(compgen -W "front end" -- "$cur")); return ;;
    --order) COMPREPLY=($(compgen -W "list safe" -- "$cur")); return ;;
    --spaces) COMPREPLY=($(compgen -W "keep remove underscore" -- "$cur")); return ;;
    --files-from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --start|--count|--pad|--of|--sep|--base|--undo) return ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "--start --count --pad --of --sep --base --number-at --renumber
      --lower-ext --keep-ext --spaces --settings --sort --reverse --per-folder --order
      --files-from --null --json --apply --all-or-nothing --check --no-journal --no-wait --undo --history
      -h --help --version" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _sequora_cli sequora-cli
