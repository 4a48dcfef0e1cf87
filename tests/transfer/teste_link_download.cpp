/*
 * Checks that a download link joins host, folder and file name into an http URL, percent-encoding
 * the name's spaces, its accented letters as UTF-8 bytes, and the reserved characters &, =, # and
 * %.
 */
#include <gtest/gtest.h>

#include "transfer/link_download.h"

namespace {

TEST(LinkDownload, HostPastaENomeComCaminhoCodificado) {
  const struct {
    QString arquivo;
    QString esperado;
  } casos[] = {
      {QStringLiteral("qmrt_2024.fbk"),
       QStringLiteral("http://ftp.exemplo/cidades/GOIAS-GO/PM/QMRT/qmrt_2024.fbk")},
      {QStringLiteral("base março 2024.zip"),
       QStringLiteral("http://ftp.exemplo/cidades/GOIAS-GO/PM/QMRT/base%20mar%C3%A7o%202024.zip")},
      {QStringLiteral("a&b=c#d%e.7z"),
       QStringLiteral("http://ftp.exemplo/cidades/GOIAS-GO/PM/QMRT/a%26b%3Dc%23d%25e.7z")},
  };
  // The host and folder stay the same in every case, so only the encoding of the name varies.
  for (const auto& caso : casos)
    EXPECT_EQ(LinkDownloadFTP(QStringLiteral("ftp.exemplo"),
                              QStringLiteral("/cidades/GOIAS-GO/PM/QMRT"), caso.arquivo),
              caso.esperado);
}

}  // namespace
