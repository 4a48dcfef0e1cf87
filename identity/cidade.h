#pragma once

#include <QString>

class TFtpTamaskelUtil {
 public:
  TFtpTamaskelUtil() = delete;

  // The city as the client folder names it: no accents, quotes or path separators, blanks as
  // "_", upper case ("São João d'Aliança" gives "SAO_JOAO_DALIANCA").
  static QString FormataNomeCidade(const QString& nomeCidade);
};
