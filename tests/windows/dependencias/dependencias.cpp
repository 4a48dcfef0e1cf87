// Checks, under Wine, that the cross-built dependencies work together in one program the way the
// utility uses them: a Qt window on the offscreen platform, the Firebird driver, libzip and
// libarchive reading archives, libcurl with OpenSSL listing an FTPS folder with an extra CA.
//
//   dependencias.exe PASTA --fbclient ausente|presente
//
// PASTA holds originais\ (the files) and archives of them (*.zip, *.7z). The FTPS server comes in
// TMK_FTP_PORTA, TMK_FTP_USUARIO, TMK_FTP_SENHA, TMK_FTP_CA (its CA's PEM file) and
// TMK_FTP_ARQUIVO (a file in the login folder). Exit code 0 only if every check passes.
// curl's headers bring winsock2.h, which must come before the windows.h of libarchive's.
#include <curl/curl.h>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A check returns an empty text when it passes, else what went wrong.
using Verificacao = std::function<QString()>;

// An unset variable yields an empty text; for TMK_FTP_CA that makes lerCa return null, which the
// check with the CA then reports.
QString ambiente(const char* nome) {
  return qEnvironmentVariable(nome);
}

// Relative paths of the files under originais\, with '/' separators.
QSet<QString> arquivosOriginais(const QDir& originais) {
  QSet<QString> nomes;
  // Files only, recursively: folders never enter the set, just as the archive checks skip folder
  // entries.
  QDirIterator it(originais.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) nomes.insert(originais.relativeFilePath(it.next()));
  return nomes;
}

QString listar(const QSet<QString>& nomes) {
  QStringList lista(nomes.begin(), nomes.end());
  // Sorted so that a mismatch message reads the same from run to run, whatever the set's hash
  // order.
  lista.sort();
  return lista.join(QLatin1String(", "));
}

QString verificarJanela() {
  QMainWindow janela;
  // Once it is the central widget, the window owns the label, which goes with the window at
  // return.
  auto* rotulo = new QLabel(QStringLiteral("Utilitário FTP Tamaskel"));
  janela.setCentralWidget(rotulo);
  janela.resize(320, 80);
  janela.show();
  if (QApplication::platformName() != QLatin1String("offscreen"))
    return QStringLiteral("plataforma %1, esperada offscreen").arg(QApplication::platformName());
  // Text drawn means FreeType found the fonts: some pixel differs from the background.
  const QImage imagem = rotulo->grab().toImage();
  if (imagem.isNull()) return QStringLiteral("a captura da janela veio vazia");
  // Pixel (0,0) is taken as the background; a single differing pixel anywhere passes, and an image
  // of one colour fails.
  const QRgb fundo = imagem.pixel(0, 0);
  for (int y = 0; y < imagem.height(); ++y)
    for (int x = 0; x < imagem.width(); ++x)
      if (imagem.pixel(x, y) != fundo) return {};
  return QStringLiteral("o texto não foi desenhado (fontes?)");
}

QString verificarTcpServer() {
  QTcpServer servidor;
  // Port 0 lets the system pick any free port; a nonzero port afterwards shows the socket was
  // really bound.
  if (!servidor.listen(QHostAddress::LocalHost, 0)) return servidor.errorString();
  return servidor.serverPort() != 0 ? QString() : QStringLiteral("porta 0");
}

QString verificarLibzip(const QString& caminho, const QSet<QString>& esperados) {
  int erro = 0;
  zip_t* arquivo = zip_open(caminho.toUtf8().constData(), ZIP_RDONLY, &erro);
  // On failure zip_open leaves libzip's error code in erro, which goes into the message.
  if (!arquivo) return QStringLiteral("zip_open falhou (%1)").arg(erro);
  QSet<QString> nomes;
  const zip_int64_t total = zip_get_num_entries(arquivo, 0);
  for (zip_int64_t i = 0; i < total; ++i) {
    const QString nome = QString::fromUtf8(zip_get_name(arquivo, i, 0));
    // Names ending in '/' are folder entries, left out so the set holds files only.
    if (!nome.endsWith(QLatin1Char('/'))) nomes.insert(nome);
  }
  zip_close(arquivo);
  // Set equality: a missing file and an extra one both fail, and order does not matter.
  return nomes == esperados ? QString() : QStringLiteral("listou %1").arg(listar(nomes));
}

// Reads every entry of the archive and compares its bytes with the original file.
QString verificarLibarchive(const QString& caminho, const QDir& originais,
                            const QSet<QString>& esperados) {
  // The deleter frees the reader on every one of the early returns below.
  std::unique_ptr<archive, decltype(&archive_read_free)> leitor(archive_read_new(),
                                                                &archive_read_free);
  archive_read_support_filter_all(leitor.get());
  // All filters, but only the zip and 7z formats, the two kinds main hands in.
  archive_read_support_format_zip(leitor.get());
  archive_read_support_format_7zip(leitor.get());
  // Wide-character path so non-ASCII names open on Windows; reads go in 64 KiB blocks.
  if (archive_read_open_filename_w(leitor.get(), caminho.toStdWString().c_str(), 64 * 1024) !=
      ARCHIVE_OK)
    return QString::fromUtf8(archive_error_string(leitor.get()));
  QSet<QString> nomes;
  archive_entry* entrada = nullptr;
  int resultado = ARCHIVE_OK;
  // Any result other than ARCHIVE_OK ends the loop, warnings included; only ARCHIVE_EOF then
  // counts as a clean end.
  while ((resultado = archive_read_next_header(leitor.get(), &entrada)) == ARCHIVE_OK) {
    // Folders and other non-regular entries are skipped and never enter the set.
    if (archive_entry_filetype(entrada) != AE_IFREG) continue;
    const QString nome = QString::fromWCharArray(archive_entry_pathname_w(entrada));
    nomes.insert(nome);
    QByteArray lido;
    char bloco[16384];
    la_ssize_t n = 0;
    while ((n = archive_read_data(leitor.get(), bloco, sizeof bloco)) > 0) lido.append(bloco, n);
    if (n < 0)
      return QStringLiteral("%1: %2").arg(nome,
                                          QString::fromUtf8(archive_error_string(leitor.get())));
    // The entry's path is taken under originais; an original that does not open is reported as
    // differing too.
    QFile original(originais.filePath(nome));
    if (!original.open(QIODevice::ReadOnly) || original.readAll() != lido)
      return QStringLiteral("%1 difere do original").arg(nome);
  }
  if (resultado != ARCHIVE_EOF) return QString::fromUtf8(archive_error_string(leitor.get()));
  return nomes == esperados ? QString() : QStringLiteral("leu %1").arg(listar(nomes));
}

QString verificarDriverFirebird(bool fbclientPresente) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
    return QStringLiteral("QIBASE fora de %1").arg(QSqlDatabase::drivers().join(QLatin1Char(' ')));
  const QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
  // The result must match the argument: valid with the client present, invalid with it absent;
  // either mismatch fails with the driver's error text.
  if (banco.isValid() != fbclientPresente)
    return QStringLiteral("isValid() = %1: %2")
        .arg(banco.isValid() ? QLatin1String("true") : QLatin1String("false"),
             banco.lastError().text());
  return {};
}

QString verificarVersaoCurl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  QStringList faltam;
  // A null TLS backend fails too and is printed as '-' instead of dereferencing the pointer.
  if (!info->ssl_version || !QString::fromLatin1(info->ssl_version).startsWith("OpenSSL/"))
    faltam << QStringLiteral("OpenSSL (TLS: %1)").arg(info->ssl_version ? info->ssl_version : "-");
  if (!info->libz_version) faltam << QStringLiteral("zlib");
  QSet<QString> protocolos;
  // protocols is an array of names ended by a null pointer.
  for (auto p = info->protocols; *p; ++p) protocolos.insert(QString::fromLatin1(*p));
  for (const char* p : {"ftp", "ftps", "smtp", "smtps", "http", "https"})
    if (!protocolos.contains(QLatin1String(p))) faltam << QLatin1String(p);
  return faltam.isEmpty() ? QString()
                          : QStringLiteral("faltam ") + faltam.join(QLatin1String(", "));
}

// The TLS trust as the program builds it: the system's store (CURLSSLOPT_NATIVE_CA) plus an extra
// CA added when the server's chain is verified; the leaf is recorded either way.
struct Confianca {
  // Not owned here: main reads it and frees it after every check has run.
  X509* caExtra = nullptr;
  // Subject of the leaf as one line; filled before verifying, so it is there even when
  // verification fails.
  QString folha;
};

// Takes the place of OpenSSL's chain verification: records the leaf, adds the extra CA to the
// context's store, then runs the normal verification, whose result decides.
int verificarCadeia(X509_STORE_CTX* contexto, void* dados) {
  auto* confianca = static_cast<Confianca*>(dados);
  if (X509* folha = X509_STORE_CTX_get0_cert(contexto)) {
    // Subjects longer than 255 characters are cut by X509_NAME_oneline.
    char nome[256] = {};
    X509_NAME_oneline(X509_get_subject_name(folha), nome, sizeof nome);
    confianca->folha = QString::fromUtf8(nome);
  }
  if (confianca->caExtra) {
    // A CA already in the store is no error here.
    X509_STORE_add_cert(X509_STORE_CTX_get0_store(contexto), confianca->caExtra);
    // Empties the error queue so the duplicate-certificate error does not stay queued for later
    // OpenSSL calls.
    ERR_clear_error();
  }
  return X509_verify_cert(contexto);
}

CURLcode prepararContexto(CURL*, void* contextoSsl, void* dados) {
  // libcurl calls this with its SSL_CTX before the handshake, passing the Confianca set as
  // CURLOPT_SSL_CTX_DATA.
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(contextoSsl), verificarCadeia, dados);
  return CURLE_OK;
}

size_t juntar(char* dados, size_t tamanho, size_t quantos, void* destino) {
  static_cast<QByteArray*>(destino)->append(dados, static_cast<qsizetype>(tamanho * quantos));
  // Returning the full byte count tells libcurl every byte was taken; any other count aborts the
  // transfer.
  return tamanho * quantos;
}

struct ResultadoFtp {
  CURLcode codigo = CURLE_OK;
  QString erro;
  QByteArray listagem;
  QString folha;
};

ResultadoFtp listarFtps(X509* caExtra) {
  const QByteArray porta = ambiente("TMK_FTP_PORTA").toLatin1();
  const QByteArray url = "ftp://localhost:" + porta + "/";
  const QByteArray resolver = "localhost:" + porta + ":127.0.0.1";
  const QByteArray usuario = ambiente("TMK_FTP_USUARIO").toUtf8();
  const QByteArray senha = ambiente("TMK_FTP_SENHA").toUtf8();
  Confianca confianca{caExtra, {}};
  ResultadoFtp resultado;
  char erro[CURL_ERROR_SIZE] = {};
  curl_slist* enderecos = curl_slist_append(nullptr, resolver.constData());
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_RESOLVE, enderecos);
  curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepararContexto);
  // Points at a local, valid because the whole transfer finishes inside this function.
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &confianca);
  // Names only, one per line, which verificarFtpsComCa splits on CRLF.
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, juntar);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resultado.listagem);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  resultado.codigo = curl_easy_perform(curl);
  // The error buffer is a local array, so its text is copied before returning.
  resultado.erro = QString::fromUtf8(erro);
  resultado.folha = confianca.folha;
  curl_easy_cleanup(curl);
  curl_slist_free_all(enderecos);
  return resultado;
}

QString verificarFtpsSemCa() {
  const ResultadoFtp r = listarFtps(nullptr);
  // Code 60 is CURLE_PEER_FAILED_VERIFICATION; the recorded leaf further shows the callback really
  // ran.
  if (r.codigo != CURLE_PEER_FAILED_VERIFICATION)
    return QStringLiteral("código %1 (%2), esperado 60").arg(r.codigo).arg(r.erro);
  if (!r.folha.contains(QLatin1String("CN=localhost")))
    return QStringLiteral("folha não registrada: '%1'").arg(r.folha);
  return {};
}

QString verificarFtpsComCa(X509* caExtra) {
  if (!caExtra) return QStringLiteral("não li a CA de TMK_FTP_CA");
  const ResultadoFtp r = listarFtps(caExtra);
  if (r.codigo != CURLE_OK) return QStringLiteral("código %1: %2").arg(r.codigo).arg(r.erro);
  // The last piece after the final CRLF is empty, which does not affect contains.
  const QStringList nomes = QString::fromUtf8(r.listagem).split(QLatin1String("\r\n"));
  if (!nomes.contains(ambiente("TMK_FTP_ARQUIVO")))
    return QStringLiteral("a listagem não tem %1: %2")
        .arg(ambiente("TMK_FTP_ARQUIVO"), QString::fromUtf8(r.listagem));
  return {};
}

X509* lerCa(const QString& caminho) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray pem = arquivo.readAll();
  BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
  // Reads the first certificate in the file; a file without one gives null. The caller owns the
  // result.
  X509* ca = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return ca;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication aplicacao(argc, argv);
  const QStringList argumentos = QApplication::arguments();
  // Argument 0 is the program itself, hence four; bad usage exits with 2, apart from the 0 and 1
  // that the checks give.
  if (argumentos.size() != 4 || argumentos[2] != QLatin1String("--fbclient") ||
      (argumentos[3] != QLatin1String("ausente") && argumentos[3] != QLatin1String("presente"))) {
    std::fprintf(stderr, "uso: dependencias PASTA --fbclient ausente|presente\n");
    return 2;
  }
  const QDir pasta(argumentos[1]);
  const QDir originais(pasta.filePath(QStringLiteral("originais")));
  const QSet<QString> esperados = arquivosOriginais(originais);
  const bool fbclientPresente = argumentos[3] == QLatin1String("presente");
  // Global setup before any easy handle; cleaned up once every check has run.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  X509* caExtra = lerCa(ambiente("TMK_FTP_CA"));

  // Checks run in this order, and the per-archive ones appended below come after these.
  std::vector<std::pair<QString, Verificacao>> verificacoes = {
      {QStringLiteral("janela offscreen com texto"), verificarJanela},
      {QStringLiteral("QTcpServer em 127.0.0.1"), verificarTcpServer},
      {QStringLiteral("driver QIBASE (fbclient.dll %1)").arg(argumentos[3]),
       [&] { return verificarDriverFirebird(fbclientPresente); }},
      {QStringLiteral("libcurl com OpenSSL, zlib e os protocolos"), verificarVersaoCurl},
      {QStringLiteral("FTPS sem a CA extra é recusado"), verificarFtpsSemCa},
      {QStringLiteral("FTPS com a CA extra lista a pasta"),
       [&] { return verificarFtpsComCa(caExtra); }},
  };
  const QStringList arquivos =
      pasta.entryList({QStringLiteral("*.zip"), QStringLiteral("*.7z")}, QDir::Files, QDir::Name);
  for (const QString& nome : arquivos) {
    const QString caminho = pasta.filePath(nome);
    // Only .zip goes to libzip, while every archive also goes to libarchive: a.zip and b.7z make
    // three checks.
    if (nome.endsWith(QLatin1String(".zip")))
      verificacoes.emplace_back(QStringLiteral("libzip lista %1").arg(nome),
                                [=] { return verificarLibzip(caminho, esperados); });
    // Path and set captured by copy, originais by reference; it lives in main until the loop below
    // ends.
    verificacoes.emplace_back(QStringLiteral("libarchive lê %1").arg(nome), [=, &originais] {
      return verificarLibarchive(caminho, originais, esperados);
    });
  }
  // With no archive or no original the run cannot pass: a check that always fails is added.
  if (arquivos.isEmpty() || esperados.isEmpty())
    verificacoes.emplace_back(QStringLiteral("arquivos de teste em %1").arg(pasta.path()),
                              [] { return QStringLiteral("nenhum"); });

  int passaram = 0;
  int falharam = 0;
  // Every check runs even after a failure, so the report lists them all.
  for (const auto& [nome, verificar] : verificacoes) {
    const QString problema = verificar();
    if (problema.isEmpty()) {
      ++passaram;
      std::printf("ok: %s\n", qUtf8Printable(nome));
    } else {
      ++falharam;
      std::printf("FALHOU: %s: %s\n", qUtf8Printable(nome), qUtf8Printable(problema));
    }
  }
  std::printf("%d passed, %d failed\n", passaram, falharam);
  // X509_free does nothing on null, so a CA that was never read needs no test here.
  X509_free(caExtra);
  curl_global_cleanup();
  return falharam == 0 ? 0 : 1;
}
