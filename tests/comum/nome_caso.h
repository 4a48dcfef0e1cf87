#pragma once

#include <QString>
#include <string>

// A table case's text as a test name: without accents, each run of other signs one underscore,
// none at the ends ("São João, GO" → "Sao_Joao_GO"); `vazio` when nothing is left.
inline std::string NomeDeCaso(const QString& texto, const char* vazio = "") {
  std::string nome;
  for (const QChar letra : texto.normalized(QString::NormalizationForm_D)) {
    if (letra.unicode() < 128 && letra.isLetterOrNumber())
      nome += static_cast<char>(letra.unicode());
    else if (!letra.isMark() && !nome.empty() && nome.back() != '_')
      nome += '_';
  }
  while (!nome.empty() && nome.back() == '_') nome.pop_back();
  return nome.empty() ? vazio : nome;
}
