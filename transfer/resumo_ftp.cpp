/*
 * Chooses how to ask an FTP server for a file hash and computes the same hash locally with
 * OpenSSL. comandoHashDoFEAT picks the strongest algorithm that FEAT offers, either through HASH,
 * which then needs an OPTS HASH, or through an X* command. valorHashDaResposta picks the hex
 * digest out of the reply. TResumoLocal holds an OpenSSL context only when a command was chosen;
 * without one, acrescentar does nothing and valor is empty. Data goes in through acrescentar and
 * acrescentarInicio, and valor finishes a copy so that more data can follow.
 */
#include "transfer/resumo_ftp.h"

#include <openssl/evp.h>

#include <array>

#include "transfer/tipos_ftp.h"

namespace {

struct TAlgoritmo {
  const char* nome;     // as HASH names it
  const char* comando;  // the X* command
  QCryptographicHash::Algorithm algoritmo;
};

// Strongest first.
constexpr std::array Algoritmos = {
    TAlgoritmo{"SHA-256", "XSHA256", QCryptographicHash::Sha256},
    TAlgoritmo{"SHA-1", "XSHA1", QCryptographicHash::Sha1},
    TAlgoritmo{"MD5", "XMD5", QCryptographicHash::Md5},
};

// Bytes read at a time when hashing the start of a file, 1 MiB.
constexpr qint64 BlocoLeitura = qint64{1024} * 1024;

// "HASH SHA-256*;SHA-1;MD5": the algorithms HASH accepts.
QStringList algoritmosDoHASH(const QStringList& recursos) {
  for (const QString& recurso : recursos)
    if (recurso.startsWith(QLatin1String("HASH ")))
      return recurso.mid(5).remove(u'*').split(u';', Qt::SkipEmptyParts);
  return {};
}

const EVP_MD* digestoOpenSSL(QCryptographicHash::Algorithm algoritmo) {
  switch (algoritmo) {
    case QCryptographicHash::Sha256:
      return EVP_sha256();
    case QCryptographicHash::Sha1:
      return EVP_sha1();
    default:
      // Only MD5 reaches this case, since Algoritmos lists three algorithms.
      return EVP_md5();
  }
}

[[noreturn]] void falharHash() {
  throw EFTPErro(QStringLiteral("Não foi possível calcular o hash do arquivo."));
}

[[noreturn]] void falharLeitura(const QIODevice& dados, const QString& nome) {
  throw EFTPErro(QStringLiteral("Não foi possível ler %1: %2").arg(nome, dados.errorString()),
                 TTipoFalha::Local);
}

bool hexadecimal(QStringView palavra) {
  for (QChar c : palavra)
    if (!c.isDigit() && (c.toLower() < u'a' || c.toLower() > u'f')) return false;
  return true;
}

}  // namespace

std::optional<TComandoHash> comandoHashDoFEAT(const QStringList& linhas) {
  QStringList recursos;
  // Trimming and upper-casing let FEAT's indented and lower-case lines match.
  for (const QString& linha : linhas) recursos << linha.trimmed().toUpper();
  const QStringList doHASH = algoritmosDoHASH(recursos);
  // For each algorithm, from strongest down, HASH is preferred over the X* command. XSHA256
  // therefore beats a HASH that offers only SHA-1.
  for (const TAlgoritmo& algoritmo : Algoritmos) {
    const QString nome = QString::fromLatin1(algoritmo.nome);
    if (doHASH.contains(nome))
      return TComandoHash{algoritmo.algoritmo, nome, "OPTS HASH " + QByteArray(algoritmo.nome),
                          "HASH"};
    if (recursos.contains(QLatin1String(algoritmo.comando)))
      return TComandoHash{algoritmo.algoritmo, nome, {}, algoritmo.comando};
  }
  return std::nullopt;
}

QByteArray valorHashDaResposta(const QString& texto, QCryptographicHash::Algorithm algoritmo) {
  // Example: SHA-256 has 32 bytes, so the word sought has 64 hex digits. It is lower-cased to
  // compare with toHex.
  const qsizetype digitos = qsizetype{2} * QCryptographicHash::hashLength(algoritmo);
  for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts))
    if (palavra.size() == digitos && hexadecimal(palavra)) return palavra.toLatin1().toLower();
  return {};
}

void TResumoLocal::TLiberarContexto::operator()(evp_md_ctx_st* contexto) const {
  EVP_MD_CTX_free(contexto);
}

TResumoLocal::TResumoLocal(std::optional<TComandoHash> comando) : FComando(std::move(comando)) {
  // Without a command there is no context, which makes the other methods skip hashing.
  if (!FComando) return;
  FCalculo.reset(EVP_MD_CTX_new());
  if (!FCalculo || !EVP_DigestInit_ex(FCalculo.get(), digestoOpenSSL(FComando->algoritmo), nullptr))
    falharHash();
}

TResumoLocal::~TResumoLocal() = default;

void TResumoLocal::acrescentar(QByteArrayView bloco) {
  if (FCalculo && !EVP_DigestUpdate(FCalculo.get(), bloco.data(), bloco.size())) falharHash();
}

void TResumoLocal::acrescentarInicio(QIODevice& dados, const QString& nome, qint64 fim) {
  // With hashing, this rewinds and hashes the first fim bytes; without it, it only seeks. Either
  // way the device ends at fim, and an empty read before fim is a local failure.
  if (!dados.seek(FCalculo ? 0 : fim)) falharLeitura(dados, nome);
  if (!FCalculo) return;
  QByteArray bloco;
  for (qint64 lidos = 0; lidos < fim; lidos += bloco.size()) {
    bloco = dados.read(qMin(BlocoLeitura, fim - lidos));
    if (bloco.isEmpty()) falharLeitura(dados, nome);
    acrescentar(bloco);
  }
}

// Read from a copy, so more bytes could still follow.
QByteArray TResumoLocal::valor() const {
  if (!FCalculo) return {};
  const std::unique_ptr<evp_md_ctx_st, TLiberarContexto> copia(EVP_MD_CTX_new());
  // Sized for the largest digest and cut to the real length below.
  QByteArray resultado(EVP_MAX_MD_SIZE, '\0');
  unsigned int tamanho = 0;
  if (!copia || !EVP_MD_CTX_copy_ex(copia.get(), FCalculo.get()) ||
      !EVP_DigestFinal_ex(copia.get(), reinterpret_cast<unsigned char*>(resultado.data()),
                          &tamanho))
    falharHash();
  resultado.truncate(tamanho);
  return resultado.toHex();
}
