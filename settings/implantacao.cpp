/*
 * Reads one installation's fixed values from an ini file beside the program, opening the file
 * afresh on each call. exigir turns a missing or empty value into EFaltaEntrada, naming the
 * section, key and file.
 */
#include "settings/implantacao.h"

#include <QDir>

#include "settings/arquivo_ini.h"
#include "support/excecoes.h"

TImplantacao::TImplantacao(QString caminho) : FCaminho(std::move(caminho)) {}

QString TImplantacao::valor(const QString& secao, const QString& chave) const {
  return TArquivoIni(FCaminho).lerTexto(secao, chave, QString());
}

QString TImplantacao::exigir(const QString& secao, const QString& chave) const {
  QString resultado = valor(secao, chave);
  if (resultado.isEmpty())
    throw EFaltaEntrada(
        QStringLiteral("A configuração [%1] %2 não foi encontrada no arquivo de implantação %3.")
            .arg(secao, chave, QDir::toNativeSeparators(FCaminho)));
  return resultado;
}
