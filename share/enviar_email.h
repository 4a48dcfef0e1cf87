#pragma once

#include <QString>
#include <QStringList>

#include "settings/implantacao.h"

class TCancelamento;

// Sends one e-mail in one SMTP exchange over TLS. Held through std::shared_ptr.
class IZevEnviarEmail {
 public:
  virtual ~IZevEnviarEmail() = default;

  virtual QString GetPara() const = 0;
  virtual QString GetAssunto() const = 0;
  // The body lines; the caller fills this very list.
  virtual QStringList& GetCorpo() = 0;
  virtual QStringList& GetArquivosAnexos() = 0;
  virtual void SetPara(const QString& para) = 0;
  virtual void SetAssunto(const QString& assunto) = 0;
  virtual QString GetEmail() const = 0;
  virtual QString GetUsuarioSMTP() const = 0;
  virtual QString GetPassword() const = 0;
  virtual void SetEmail(const QString& email) = 0;
  virtual void SetPassword(const QString& senha) = 0;
  virtual void SetUsuarioSMTP(const QString& usuario) = 0;
  // Copies the paths; the caller keeps its own list.
  virtual void SetArquivosAnexos(const QStringList& arquivos) = 0;
  virtual QString GetHost() const = 0;
  virtual void SetHost(const QString& host) = 0;
  virtual int GetPorta() const = 0;
  virtual void SetPorta(int porta) = 0;
  // The error of the last failed send; a later successful send leaves it.
  virtual QString GetRetornoErro() const = 0;
  // True when the server accepted the message; never raises.
  virtual bool Enviar() = 0;
};

// Unset fields fall back to the maker's general mailbox and SMTP server of the deployment file:
// [SMTP] Host ("host[:port]", port 465 when absent), EmailGeral, SenhaEmailGeral and the optional
// CertificadoCA (an extra authority trusted besides the system's).
class TZevEnviarEmail : public IZevEnviarEmail {
 public:
  explicit TZevEnviarEmail(const TImplantacao& implantacao);

  QString GetPara() const override { return FPara; }
  QString GetAssunto() const override { return FAssunto; }
  QStringList& GetCorpo() override { return FCorpo; }
  QStringList& GetArquivosAnexos() override { return FArquivosAnexos; }
  void SetPara(const QString& para) override { FPara = para; }
  void SetAssunto(const QString& assunto) override { FAssunto = assunto; }
  QString GetEmail() const override;
  QString GetUsuarioSMTP() const override;
  QString GetPassword() const override;
  void SetEmail(const QString& email) override { FEmail = email; }
  void SetPassword(const QString& senha) override { FPassword = senha; }
  void SetUsuarioSMTP(const QString& usuario) override { FUserName = usuario; }
  void SetArquivosAnexos(const QStringList& arquivos) override { FArquivosAnexos = arquivos; }
  QString GetHost() const override;
  void SetHost(const QString& host) override { FHost = host; }
  int GetPorta() const override;
  void SetPorta(int porta) override { FPorta = porta; }
  QString GetRetornoErro() const override { return FRetornoErro; }
  bool Enviar() override;
  // The stop request of the send; a cancelled send returns false. Null for none.
  void setCancelamento(const TCancelamento* cancelamento) { FCancelamento = cancelamento; }

 private:
  QString FPara;
  QString FAssunto;
  QStringList FCorpo;
  QStringList FArquivosAnexos;
  QString FEmail;
  QString FUserName;
  QString FPassword;
  QString FHost;
  qint32 FPorta = 0;
  QString FRetornoErro;
  const TCancelamento* FCancelamento = nullptr;

  // Deployment defaults, read once at construction.
  QString FEmailPadrao;
  QString FSenhaPadrao;
  QString FHostPadrao;
  int FPortaPadrao = 465;
  QString FCertificadoCA;
  // Why the deployment file could not give its values; empty when it could.
  QString FErroImplantacao;
  bool FHostInvalido = false;  // [SMTP] Host is there but is no "host[:port]"

  // The value, or an Exception saying which deployment key is missing.
  QString exigir(const QString& valor, const char* chave) const;
  // Raises Exception with the text for FRetornoErro.
  void enviar();
};

// The port a send really uses: implicit TLS moves 25 to 465, STARTTLS moves 465 to 25.
int PortaEfetiva(bool tlsImplicito, int porta);
