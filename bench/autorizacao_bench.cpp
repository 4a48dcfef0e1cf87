/*
 * Connects a cloud drive with no one at the keyboard: stored tokens are tried first, and otherwise
 * the browser authorization runs with curl opening the consent address in place of a browser.
 * TNavegadorCurl fetches that address, following redirects, trusting only the given CA file and
 * discarding the body. TAutorizacaoNavegador reports a code or an error through its callback,
 * which sets the flags polled by the wait.
 */
#include "bench/autorizacao_bench.h"

#include <QProcess>
#include <QTest>
#include <exception>
#include <optional>
#include <stdexcept>

#include "cloud/autorizacao_navegador.h"
#include "cloud/nuvem.h"

namespace {

class TNavegadorCurl : public IInteracaoAutorizacao {
 public:
  explicit TNavegadorCurl(QString certificadoCA) : FCertificadoCA(std::move(certificadoCA)) {}
  // Waits for curl to exit so the QProcess is not destroyed while it is still running.
  ~TNavegadorCurl() override { FCurl.waitForFinished(); }
  TNavegadorCurl(const TNavegadorCurl&) = delete;
  TNavegadorCurl& operator=(const TNavegadorCurl&) = delete;
  bool abrirNavegador(const QUrl& endereco) override {
    FCurl.start(QStringLiteral("curl"), {QStringLiteral("-sSL"), QStringLiteral("--cacert"),
                                         FCertificadoCA, endereco.toString(QUrl::FullyEncoded),
                                         QStringLiteral("-o"), QStringLiteral("/dev/null")});
    // True once curl has started, not when it has finished.
    return FCurl.waitForStarted();
  }
  void aguardando(const std::function<void()>&) override {}
  void fimEspera() override {}

 private:
  QString FCertificadoCA;
  QProcess FCurl;
};

}  // namespace

void ConectarDriveDoBench(IZEVCloudFNC& drive, const QString& certificadoCA) {
  if (drive.conectarComTokens()) return;
  TNavegadorCurl navegador(certificadoCA);
  std::optional<TCodigoAutorizacao> codigo;
  std::exception_ptr falha;
  bool concluida = false;
  TAutorizacaoNavegador autorizacao(drive.consentimento(),
                                    [&](std::optional<TCodigoAutorizacao> c, std::exception_ptr f) {
                                      codigo = std::move(c);
                                      falha = std::move(f);
                                      concluida = true;
                                    });
  autorizacao.iniciar(navegador);
  // qWaitFor keeps the event loop running so the authorization can answer curl; the extra 5
  // seconds let its own timeout report first.
  if (!QTest::qWaitFor([&] { return concluida; }, TAutorizacaoNavegador::EsperaMs + 5000))
    throw std::runtime_error("a autorização não terminou");
  // A reported error takes precedence over a missing code.
  if (falha) std::rethrow_exception(falha);
  if (!codigo) throw std::runtime_error("a autorização não voltou");
  drive.conectarComCodigo(*codigo);
}
