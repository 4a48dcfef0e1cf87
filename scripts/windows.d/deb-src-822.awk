# Adds deb-src to the Types of each deb822 stanza that has deb and names a suite of this release
# (variable versao). Stanzas are kept line for line otherwise.
function despejar(   i) {
  for (i = 1; i <= n; i++) {
    if (i == tipos && deb && suite && !src) linhas[i] = linhas[i] " deb-src"
    print linhas[i]
  }
  n = 0; tipos = 0; deb = 0; src = 0; suite = 0
}
/^[[:space:]]*$/ { despejar(); print; next }
{
  linhas[++n] = $0
  if ($1 == "Types:") {
    tipos = n
    for (i = 2; i <= NF; i++) { if ($i == "deb") deb = 1; if ($i == "deb-src") src = 1 }
  }
  if ($1 == "Suites:")
    for (i = 2; i <= NF; i++) if (index($i, versao) == 1) suite = 1
}
END { despejar() }
