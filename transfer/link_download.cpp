/*
 * Builds the HTTP link to a file, percent-encoding its folder and name but keeping the slashes.
 */
#include "transfer/link_download.h"

#include <QUrl>

QString LinkDownloadFTP(const QString& host, const QString& pasta, const QString& arquivo) {
  const QString caminho = pasta + u'/' + arquivo;
  return QStringLiteral("http://") + host +
         QString::fromLatin1(QUrl::toPercentEncoding(caminho, QByteArrayLiteral("/")));
}
