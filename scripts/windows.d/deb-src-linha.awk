# Prints a one-line sources file (given twice: the first pass only reads) with a deb-src line after
# each deb line of this release (variable versao) that has no deb-src twin in the file yet.
NR == FNR { if ($1 == "deb-src") { $1 = "deb"; tem[$0] = 1 } next }
{
  print
  # Rebuilt with single spaces, as the twins were.
  $1 = $1
  if ($1 != "deb" || ($0 in tem)) next
  # The suite follows the URI, after the options in brackets if any.
  i = 2
  if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
  if (index($(i + 1), versao) == 1) { sub(/^deb/, "deb-src"); print }
}
