"""FTP servers on loopback for the test suite, all in one process (started by ftp.sh).

    ftp_servidores.py PASTA

PASTA holds home/ (the users' folder) and tls/ (servidor.pem: certificate and key). The users'
passwords come in FTP_SENHA_USUARIO and FTP_SENHA_LEITOR. Once every server listens, the ports
are written to PASTA/portas, one NAME=port a line.
"""

import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

# The server reports this file 1 MB bigger than it is, so a download of it ends short and an
# upload to it seems short.
TAMANHO_FALSO = "tamanho_falso.bin"
EXCESSO_TAMANHO_FALSO = 1_000_000

# One server drops sessions idle this long, for tests of a connection lost between commands.
SESSAO_OCIOSA_SEGUNDOS = 1


class SistemaArquivos(AbstractedFS):
    def getsize(self, path):
        tamanho = super().getsize(path)
        if os.path.basename(path) == TAMANHO_FALSO:
            tamanho += EXCESSO_TAMANHO_FALSO
        return tamanho


def autorizador(home):
    usuarios = DummyAuthorizer()
    usuarios.add_user("usuario", os.environ["FTP_SENHA_USUARIO"], home, perm="elradfmwMT")
    usuarios.add_user("leitor", os.environ["FTP_SENHA_LEITOR"], home, perm="elr")
    return usuarios


def configurar(classe, usuarios, **atributos):
    atributos.update(authorizer=usuarios, abstracted_fs=SistemaArquivos, auth_failed_timeout=0)
    return type(classe.__name__, (classe,), atributos)


class DadosTLS(TLS_DTPHandler):
    """Completes the TLS handshake a client starts on the data connection before it sends the
    transfer command (curl does); the stock handler takes that early input for a hang-up."""

    def readable(self):
        if self._ssl_requested and not self._initialized:
            return self._ssl_accepting
        return super().readable()


class ImplicitoHandler(TLS_FTPHandler):
    """TLS from the first byte: the greeting waits for the handshake."""

    def handle(self):
        self.secure_connection(self.ssl_context)

    def handle_ssl_established(self):
        TLS_FTPHandler.handle(self)


class SemProtecaoDadosHandler(TLS_FTPHandler):
    """Offers TLS on the control connection but keeps data connections clear."""

    def ftp_PROT(self, line):
        if line.upper() == "P":
            self.respond("534 Protected data connections are not allowed.")
        else:
            super().ftp_PROT(line)


class OciosoHandler(FTPHandler):
    """Hangs up on an idle session without a word, as a dropped network link looks."""

    def handle_timeout(self):
        self.close()


def sem_mlsd():
    comandos = TLS_FTPHandler.proto_cmds.copy()
    del comandos["MLSD"]
    del comandos["MLST"]
    return comandos


def main():
    pasta = sys.argv[1]
    home = os.path.join(pasta, "home")
    certificado = os.path.join(pasta, "tls", "servidor.pem")
    logging.basicConfig(level=logging.WARNING)
    usuarios = autorizador(home)
    tls = dict(certfile=certificado, ssl_context=None, dtp_handler=DadosTLS)
    handlers = {
        "FTP_PORTA_SIMPLES": configurar(FTPHandler, usuarios),
        "FTP_PORTA_EXPLICITO": configurar(
            TLS_FTPHandler, usuarios, tls_control_required=True, tls_data_required=True, **tls
        ),
        "FTP_PORTA_IMPLICITO": configurar(ImplicitoHandler, usuarios, **tls),
        "FTP_PORTA_SEM_MLSD": configurar(
            SemProtecaoDadosHandler, usuarios, proto_cmds=sem_mlsd(), **tls
        ),
        "FTP_PORTA_OCIOSA": configurar(OciosoHandler, usuarios, timeout=SESSAO_OCIOSA_SEGUNDOS),
    }
    laco = IOLoop.instance()
    servidores = {nome: FTPServer(("127.0.0.1", 0), h, ioloop=laco) for nome, h in handlers.items()}
    temporario = os.path.join(pasta, "portas.tmp")
    with open(temporario, "w") as arquivo:
        for nome, servidor in servidores.items():
            arquivo.write(f"{nome}={servidor.address[1]}\n")
    os.replace(temporario, os.path.join(pasta, "portas"))
    # Polling with a period: waiting for the next timer alone can block for good once a timer has
    # been reset (the idle one is, on every command).
    laco.loop(timeout=0.2)


if __name__ == "__main__":
    main()
