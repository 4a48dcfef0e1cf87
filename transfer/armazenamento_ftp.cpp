#include "transfer/armazenamento_ftp.h"

#include <exception>

#include "net/endereco_servidor.h"
#include "settings/implantacao.h"
#include "transfer/link_download.h"

namespace {

constexpr int PortaFTP = 21;

// Servers say in many words that a folder is already there.
bool pastaJaExiste(const QString& mensagem) {
  const QString texto = mensagem.trimmed().toLower();
  return texto.isEmpty() || texto == QLatin1String("create directory operation failed.") ||
         texto.contains(QLatin1String("file exists")) ||
         texto.contains(QLatin1String("arquivo existe")) ||
         texto.contains(QLatin1String("directory already exists")) ||
         texto.contains(QLatin1String("empty"));
}

TItemRemoto itemDe(const TEntradaFTP& entrada) {
  return {entrada.nome, entrada.tipo == TEntradaFTP::TTipo::Pasta, entrada.tamanho,
          entrada.modificacao, entrada.nome};
}

}  // namespace

TArmazenamentoFTP::TArmazenamentoFTP(IEventoStatusFTP* status) : FStatus(status) {
  FCliente.setEventoStatus(status);
}

void TArmazenamentoFTP::conectar(const TConfiguracaoSessaoFTP& sessao, const QString& endereco) {
  FCliente.conectar(sessao);
  FEndereco = endereco;
}

void TArmazenamentoFTP::entrar(const QString& pasta) {
  FCliente.mudarPasta(pasta);
}

QString TArmazenamentoFTP::endereco() const {
  if (!FEndereco.isEmpty()) return FEndereco;
  return EnderecoServidor(TImplantacao().valor(QStringLiteral("FTP"), QStringLiteral("Host")),
                          PortaFTP)
      .host;
}

void TArmazenamentoFTP::abrirPasta(const QString& pasta) {
  if (!FCliente.pastaAtual().contains(pasta)) {
    anotar(QStringLiteral("Criando Pasta do Cliente"));
    for (const QString& parte : pasta.split(u'/', Qt::SkipEmptyParts)) entrarCriandoPasta(parte);
    anotar(QStringLiteral("Pasta do Cliente Criada com Sucesso"));
  }
  FPasta = pasta;
}

void TArmazenamentoFTP::entrarCriandoPasta(const QString& pasta) {
  try {
    FCliente.criarPasta(pasta);
  } catch (const EFTPErro& e) {
    if (!pastaJaExiste(e.mensagem())) {
      // Some servers refuse MKD on an existing folder in words of their own: entering it tells.
      const std::exception_ptr recusa = std::current_exception();
      try {
        FCliente.mudarPasta(pasta);
        return;
      } catch (const EFTPErro&) {
        FCliente.desconectar();
        std::rethrow_exception(recusa);
      }
    }
  }
  FCliente.mudarPasta(pasta);
}

QList<TItemRemoto> TArmazenamentoFTP::listar() {
  QList<TItemRemoto> itens;
  for (const TEntradaFTP& entrada : FCliente.listar()) itens << itemDe(entrada);
  return itens;
}

QString TArmazenamentoFTP::linkCompartilhado(const QString& nome) {
  return LinkDownloadFTP(endereco(), FPasta, nome);
}

void TArmazenamentoFTP::anotar(const QString& texto) {
  if (FStatus) FStatus->IdFTP1Status(0, texto);
}
