#pragma once

#include <QString>
#include <QStringList>

// What the direct e-mail dialog collected when the user pressed "Enviar".
struct TRespostaEmail {
  QString para;
  QString corpo;
  QStringList anexos;
  // The diagnostic log goes too.
  bool anexarDiario = false;
};
