#include "app/painel_progresso.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/controles.h"

namespace {

constexpr int PosicaoCheia = 100;

// Truncated percentage of the transfer; past the total the bar simply shows full.
int posicaoProgresso(qint64 contagem, qint64 total) {
  if (total <= 0) return contagem > 0 ? PosicaoCheia : 0;
  const double percentual =
      static_cast<double>(contagem * PosicaoCheia) / static_cast<double>(total);
  return percentual >= PosicaoCheia ? PosicaoCheia : static_cast<int>(percentual);
}

}  // namespace

TPainelProgresso::TPainelProgresso()
    : lbVerbose(nomear(new QLabel(QStringLiteral("...")), "lbVerbose")),
      pgbr(nomear(new QProgressBar, "pgbr", QStringLiteral("Progresso"))) {
  nomear(this, "pnlAguarde", QStringLiteral("Andamento"));
  pgbr->setRange(0, PosicaoCheia);
  pgbr->setValue(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->addStretch();
  layout->addWidget(lbVerbose);
  layout->addWidget(pgbr);
  layout->addStretch();
  hide();
}

void TPainelProgresso::iniciar(const QString& mensagem, qint64 total) {
  pgbr->setValue(0);
  FTotal = total;
  show();
  if (!mensagem.isEmpty()) lbVerbose->setText(mensagem);
  QCoreApplication::processEvents();
}

void TPainelProgresso::avancar(qint64 contagem) {
  pgbr->setValue(posicaoProgresso(contagem, FTotal));
  QCoreApplication::processEvents();
}

void TPainelProgresso::concluir() {
  lbVerbose->setText(QStringLiteral("Concluído"));
}

void TPainelProgresso::setSituacao(const QString& texto) {
  lbVerbose->setText(texto);
}
