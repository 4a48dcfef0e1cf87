#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

// How a run of a program ended: its exit code (-1 when it crashed or did not end) and what it
// wrote, without the carriage returns a Windows program ends its lines with.
struct TSaida {
  int codigo = -1;
  QString saida;
  QString erro;
};

// Starts the prepared process and waits for its end, two minutes at most.
inline TSaida RodarAteOFim(QProcess& processo) {
  processo.start();
  EXPECT_TRUE(processo.waitForFinished(120000))
      << processo.program().toStdString() << ' ' << processo.arguments().join(u' ').toStdString();
  return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
          QString::fromUtf8(processo.readAllStandardOutput()).remove(u'\r'),
          QString::fromUtf8(processo.readAllStandardError()).remove(u'\r')};
}
