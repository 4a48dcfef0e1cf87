#include "transfer/resumo_ftp.h"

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

constexpr qint64 BlocoLeitura = qint64{1024} * 1024;

// "HASH SHA-256*;SHA-1;MD5": the algorithms HASH accepts.
QStringList algoritmosDoHASH(const QStringList& recursos) {
  for (const QString& recurso : recursos)
    if (recurso.startsWith(QLatin1String("HASH ")))
      return recurso.mid(5).remove(u'*').split(u';', Qt::SkipEmptyParts);
  return {};
}

[[noreturn]] void falharLeitura(const QFile& arquivo) {
  throw EFTPErro(
      QStringLiteral("Não foi possível ler %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
}

bool hexadecimal(QStringView palavra) {
  for (QChar c : palavra)
    if (!c.isDigit() && (c.toLower() < u'a' || c.toLower() > u'f')) return false;
  return true;
}

}  // namespace

std::optional<TComandoHash> comandoHashDoFEAT(const QStringList& linhas) {
  QStringList recursos;
  for (const QString& linha : linhas) recursos << linha.trimmed().toUpper();
  const QStringList doHASH = algoritmosDoHASH(recursos);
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
  const qsizetype digitos = qsizetype{2} * QCryptographicHash::hashLength(algoritmo);
  for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts))
    if (palavra.size() == digitos && hexadecimal(palavra)) return palavra.toLatin1().toLower();
  return {};
}

TResumoLocal::TResumoLocal(std::optional<TComandoHash> comando) : FComando(std::move(comando)) {
  if (FComando) FCalculo.emplace(FComando->algoritmo);
}

void TResumoLocal::acrescentar(QByteArrayView bloco) {
  if (FCalculo) FCalculo->addData(bloco);
}

void TResumoLocal::acrescentarInicio(QFile& arquivo, qint64 fim) {
  if (!arquivo.seek(FCalculo ? 0 : fim)) falharLeitura(arquivo);
  if (!FCalculo) return;
  QByteArray bloco;
  for (qint64 lidos = 0; lidos < fim; lidos += bloco.size()) {
    bloco = arquivo.read(qMin(BlocoLeitura, fim - lidos));
    if (bloco.isEmpty()) falharLeitura(arquivo);
    FCalculo->addData(bloco);
  }
}

QByteArray TResumoLocal::valor() const {
  return FCalculo ? FCalculo->result().toHex() : QByteArray();
}
