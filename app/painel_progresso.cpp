/*
 * Draws the progress panel and turns byte counts into a bar position and a status line. iniciar
 * resets the counts and starts both the elapsed clock and a half-second timer. avancar only stores
 * the count and moves the bar; on each tick, mostrarAndamento rebuilds the text from the stored
 * count and the elapsed time. concluir stops the timer, draws the text one last time and shows the
 * outcome.
 */
#include "app/painel_progresso.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/controles.h"

namespace {

constexpr int PosicaoCheia = 100;
// The panel's figures are refreshed this often, also when no data moves.
constexpr int IntervaloAndamentoMs = 500;
constexpr double BytesPorMB = 1024.0 * 1024.0;

// Truncated percentage of the transfer; past the total the bar simply shows full.
int posicaoProgresso(qint64 contagem, qint64 total) {
  // With an unknown total the bar stays empty until some data moves, then shows full.
  if (total <= 0) return contagem > 0 ? PosicaoCheia : 0;
  // For 1,500 of 4,000 bytes: 150,000 / 4,000 = 37.5, truncated to 37.
  const double percentual =
      static_cast<double>(contagem * PosicaoCheia) / static_cast<double>(total);
  return percentual >= PosicaoCheia ? PosicaoCheia : static_cast<int>(percentual);
}

QString megabytes(const QLocale& local, double bytes) {
  return local.toString(bytes / BytesPorMB, 'f', 1) + QStringLiteral(" MB");
}

QString duracao(qint64 segundos) {
  // Hours appear only when there is at least one: 75 s becomes "01:15" and 3,725 s becomes
  // "1:02:05".
  const qint64 horas = segundos / 3600;
  const QString minutosSegundos = QStringLiteral("%1:%2")
                                      .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
                                      .arg(segundos % 60, 2, 10, QLatin1Char('0'));
  return horas > 0 ? QStringLiteral("%1:%2").arg(horas).arg(minutosSegundos) : minutosSegundos;
}

}  // namespace

QString TextoAndamento(qint64 contagem, qint64 total, qint64 milissegundos) {
  const QLocale local;
  QString texto = megabytes(local, static_cast<double>(contagem));
  if (total > 0) texto += QStringLiteral(" de ") + megabytes(local, static_cast<double>(total));
  // With no bytes moved or no time passed there is no speed, and this also avoids dividing by zero
  // milliseconds.
  if (contagem <= 0 || milissegundos <= 0) return texto;
  const double porSegundo =
      static_cast<double>(contagem) * 1000.0 / static_cast<double>(milissegundos);
  texto += QStringLiteral(" · ") + megabytes(local, porSegundo) + QStringLiteral("/s");
  // Time left is the remaining bytes divided by the average speed so far: 8 MB left at 2 MB/s
  // gives 4 s, "00:04". Once the count reaches the total, nothing is added.
  if (total > contagem)
    texto += QStringLiteral(" · restam ") +
             duracao(std::llround(static_cast<double>(total - contagem) / porSegundo));
  return texto;
}

TPainelProgresso::TPainelProgresso()
    : lbVerbose(nomear(new QLabel(QStringLiteral("...")), "lbVerbose")),
      pgbr(nomear(new QProgressBar, "pgbr", QStringLiteral("Progresso"))),
      lbAndamento(nomear(new QLabel, "lbAndamento")),
      btnCancelar(CriarBotao("btnCancelar", QStringLiteral("Cancelar"))) {
  nomear(this, "pnlAguarde", QStringLiteral("Andamento"));
  pgbr->setRange(0, PosicaoCheia);
  pgbr->setValue(0);
  // Cancelar is enabled only between iniciar and concluir.
  btnCancelar->setEnabled(false);
  connect(btnCancelar, &QPushButton::clicked, this, &TPainelProgresso::cancelar);
  FRelogio.setInterval(IntervaloAndamentoMs);
  connect(&FRelogio, &QTimer::timeout, this, &TPainelProgresso::mostrarAndamento);

  auto* barra = new QHBoxLayout;
  barra->addWidget(pgbr, 1);
  barra->addWidget(btnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(1);
  layout->addStretch();
  layout->addWidget(lbVerbose);
  layout->addLayout(barra);
  layout->addWidget(lbAndamento);
  layout->addStretch();
  hide();
}

void TPainelProgresso::iniciar(const QString& mensagem, qint64 total) {
  pgbr->setValue(0);
  FTotal = total;
  FContagem = 0;
  FInicio.start();
  FRelogio.start();
  lbAndamento->clear();
  btnCancelar->setEnabled(true);
  show();
  if (!mensagem.isEmpty()) lbVerbose->setText(mensagem);
}

void TPainelProgresso::avancar(qint64 contagem) {
  FContagem = contagem;
  // The text is not rebuilt here, so frequent progress reports only move the bar; the timer
  // redraws the figures twice a second.
  pgbr->setValue(posicaoProgresso(contagem, FTotal));
}

void TPainelProgresso::concluir(const QString& situacao) {
  FRelogio.stop();
  btnCancelar->setEnabled(false);
  mostrarAndamento();
  lbVerbose->setText(situacao);
}

void TPainelProgresso::mostrarAndamento() {
  // For a job of unknown size, nothing is shown until the first byte moves, so lbAndamento keeps
  // the empty text iniciar gave it.
  if (FTotal > 0 || FContagem > 0)
    lbAndamento->setText(TextoAndamento(FContagem, FTotal, FInicio.elapsed()));
}
