# libcurl on OpenSSL: FTP, FTPS, SMTP, SMTPS, HTTP and HTTPS. No CA file or folder is built in:
# the program trusts Windows' store (CURLSSLOPT_NATIVE_CA) and its own authorities.
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=curl
FONTE_VERSAO=7.88.1-10+deb12u15
DEPENDE=(zlib openssl)

construir() {
  local protocolo sem_protocolos=()
  for protocolo in DICT FILE GOPHER IMAP LDAP LDAPS MQTT POP3 RTSP SMB TELNET TFTP; do
    sem_protocolos+=("-DCURL_DISABLE_$protocolo=ON")
  done
  cmake -S "$FONTE" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIXO" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
    -DENABLE_MANUAL=OFF -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF \
    -DOPENSSL_ROOT_DIR="$(prefixo openssl)" -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_ZLIB=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF -DCURL_USE_GSSAPI=OFF -DENABLE_ARES=OFF "${sem_protocolos[@]}"
  cmake --build . --parallel "$TAREFAS"
  cmake --install .
}
