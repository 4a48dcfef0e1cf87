#pragma once

#include <QString>

#include "cloud/autorizacao_navegador.h"
#include "storage/armazenamento_remoto.h"

// A cloud drive reached with the user's own application key: a remote storage whose connection
// goes through the user's consent in the browser once, and through the tokens it left from then
// on.
class IZEVCloudFNC : public IArmazenamentoRemoto {
 public:
  virtual void SetAppKey(const QString& chave) = 0;
  virtual void SetAppSecret(const QString& segredo) = 0;
  // 0 means the drive's default.
  virtual void SetPortaCallback(int porta) = 0;
  virtual int GetPortaCallback() const = 0;

  // Connects with the stored tokens (refreshed when expired). False when there are none or the
  // drive refused them: the user's consent in the browser is needed. Raises EUserWarning without a
  // key or secret, ENuvem with the reason of any other failure.
  virtual bool conectarComTokens() = 0;
  // The consent page and return address of a browser authorization, the client id filled in.
  virtual TPedidoConsentimento consentimento() const = 0;
  // Connects with the code the browser brought back; raises ENuvem when the drive refuses it.
  virtual void conectarComCodigo(const TCodigoAutorizacao& codigo) = 0;
};
