#pragma once

#include <QString>

#include "settings/implantacao.h"

// The drives' base addresses ("scheme://host[:port]", the services' own paths appended) and an
// extra CA trusted for them, from the deployment file's [CLOUD]; a key left out means the real
// service.
struct TEnderecosNuvem {
  QString dropboxAutorizacao;
  QString dropboxApi;
  QString dropboxConteudo;
  QString googleAutorizacao;
  QString googleToken;
  QString googleApi;
  QString microsoftAutorizacao;
  QString microsoftGraph;
  QString certificadoCA;
  // The port of OneDrive's return address "http://localhost:<port>/": it must be the one the
  // maker's application registration names, whatever port the user configured.
  int microsoftPortaRetorno = PortaRetornoMicrosoftPadrao;

  static constexpr int PortaRetornoMicrosoftPadrao = 8889;

  static TEnderecosNuvem daImplantacao(const TImplantacao& implantacao);
};
