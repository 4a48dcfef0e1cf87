"""FTP servers on loopback for the test suite, all in one process (started by ftp.sh).

    ftp_servidores.py PASTA

PASTA holds home/ (the users' folder), tls/ (servidor.pem: certificate and key) and contagem/
(bytes moved by the servers that cut or count transfers). The users'
passwords come in FTP_SENHA_USUARIO and FTP_SENHA_LEITOR. Once every server listens, the ports
are written to PASTA/portas, one NAME=port a line. With FTP_REGISTRAR_COMANDOS set, every command
a server receives is appended to PASTA/comandos/NAME, one a line (a password as "PASS ****"):
bench/run counts a client's round trips there.
"""

import hashlib
import logging
import os
import random
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler, proto_cmds
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import ThreadedFTPServer

# The server reports files named so (upload temporaries included) 1 MB bigger than they are, so a
# download of one ends short and an upload to one seems short.
TAMANHO_FALSO = "tamanho_falso.bin"
EXCESSO_TAMANHO_FALSO = 1_000_000

# One server drops sessions idle this long, for tests of a connection lost between commands.
SESSAO_OCIOSA_SEGUNDOS = 1

# One server cuts the session once a transfer of a file has moved this many bytes, the first time
# only; another stops moving data there without closing anything.
BYTES_ATE_A_QUEDA = 1024 * 1024

# Hash commands as the hash servers announce them in FEAT, with the name of each algorithm.
ALGORITMOS_HASH = {"SHA-256": "sha256", "SHA-1": "sha1", "MD5": "md5"}
COMANDOS_HASH = {"XSHA256": "sha256", "XSHA1": "sha1", "XMD5": "md5"}


class SistemaArquivos(AbstractedFS):
    def getsize(self, path):
        tamanho = super().getsize(path)
        if os.path.basename(path).endswith(TAMANHO_FALSO):
            tamanho += EXCESSO_TAMANHO_FALSO
        return tamanho


class Autorizador(DummyAuthorizer):
    """usuario (full rights) and leitor (read only) in home; and, for each test, a pair of its
    own, usuario-<mark> and leitor-<mark> with the same passwords, in home/<mark>, made at its
    first login: tests running side by side never see each other's files."""

    DIREITOS = {"usuario": "elradfmwMT", "leitor": "elr"}

    def __init__(self, home):
        super().__init__()
        self.home = home
        self.senhas = {
            "usuario": os.environ["FTP_SENHA_USUARIO"],
            "leitor": os.environ["FTP_SENHA_LEITOR"],
        }
        for nome, direitos in self.DIREITOS.items():
            self.add_user(nome, self.senhas[nome], home, perm=direitos)

    def validate_authentication(self, username, password, handler):
        nome, _, marca = username.partition("-")
        if nome in self.senhas and marca.isalnum() and not self.has_user(username):
            pasta = os.path.join(self.home, marca)
            os.makedirs(pasta, exist_ok=True)
            self.add_user(username, self.senhas[nome], pasta, perm=self.DIREITOS[nome])
        super().validate_authentication(username, password, handler)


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


class DadosContados(DTPHandler):
    """Adds the bytes each transfer moved to PASTA/contagem/<user>/<first folder of the path>, so a
    test can tell how much a resumed transfer sent again."""

    pasta_contagem = None

    def close(self):
        if not self._closed and self.file_obj is not None:
            relativo = os.path.relpath(self.file_obj.name, self.cmd_channel.fs.root)
            pasta = os.path.join(self.pasta_contagem, self.cmd_channel.username)
            os.makedirs(pasta, exist_ok=True)
            contagem = os.path.join(pasta, relativo.split(os.sep)[0])
            anterior = int(open(contagem).read()) if os.path.exists(contagem) else 0
            with open(contagem, "w") as arquivo:
                arquivo.write(str(anterior + self.get_transmitted_bytes()))
        super().close()


class DadosQueCaem(DadosContados):
    """Cuts the whole session, as a dropped network link does, once a transfer has moved
    BYTES_ATE_A_QUEDA bytes; each file only the first time, so a client that reconnects finishes."""

    caidos = set()

    def _talvez_cair(self):
        if self.file_obj is None or self.get_transmitted_bytes() < BYTES_ATE_A_QUEDA:
            return
        # A file of the same name made by a later test is another file.
        arquivo = (self.file_obj.name, os.fstat(self.file_obj.fileno()).st_ino)
        if arquivo not in self.caidos:
            self.caidos.add(arquivo)
            self.cmd_channel.close()

    def send(self, data):
        enviados = super().send(data)
        self._talvez_cair()
        return enviados

    def handle_read(self):
        super().handle_read()
        self._talvez_cair()

    handle_read_event = handle_read


class DadosQueParam(DTPHandler):
    """Moves BYTES_ATE_A_QUEDA bytes of a transfer, then neither sends nor reads, and keeps every
    connection open."""

    def _parado(self):
        return self.get_transmitted_bytes() >= BYTES_ATE_A_QUEDA

    def readable(self):
        return not self._parado() and super().readable()

    def writable(self):
        return not self._parado() and super().writable()


class HashHandler(FTPHandler):
    """Announces HASH (RFC draft, chosen with OPTS HASH) and the X* hash commands, and answers them
    over the file's bytes. Like Windows servers, refuses to rename over an existing file; and, as
    they do while another program holds a file open, never lets a name beginning with "preso" be
    taken by a rename. A file whose name holds "levado" is gone when a rename looks for it, as
    when another uploader of the same file has just renamed it."""

    proto_cmds = dict(
        proto_cmds,
        **{
            nome: dict(perm="r", auth=True, arg=True, help=f"Syntax: {nome} <SP> file-name.")
            for nome in ["HASH", *COMANDOS_HASH]
        },
    )
    algoritmo = "SHA-256"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        lista = ";".join(a + ("*" if a == self.algoritmo else "") for a in ALGORITMOS_HASH)
        self._extra_feats += ["HASH " + lista, *COMANDOS_HASH]

    def resumo(self, caminho, algoritmo):
        calculo = hashlib.new(algoritmo)
        with open(caminho, "rb") as arquivo:
            while bloco := arquivo.read(1024 * 1024):
                calculo.update(bloco)
        return calculo.hexdigest()

    def ftp_OPTS(self, line):
        partes = line.split()
        if len(partes) == 2 and partes[0].upper() == "HASH" and partes[1].upper() in ALGORITMOS_HASH:
            self.algoritmo = partes[1].upper()
            self.respond("200 " + self.algoritmo)
        else:
            super().ftp_OPTS(line)

    def ftp_HASH(self, path):
        if not self.fs.isfile(path):
            self.respond("550 No such file.")
            return
        valor = self.resumo(path, ALGORITMOS_HASH[self.algoritmo])
        tamanho = self.fs.getsize(path)
        self.respond(f"213 {self.algoritmo} 0-{tamanho} {valor} {os.path.basename(path)}")

    def _x_hash(self, path, algoritmo):
        if not self.fs.isfile(path):
            self.respond("550 No such file.")
        else:
            self.respond("250 " + self.resumo(path, algoritmo))

    def ftp_XSHA256(self, path):
        self._x_hash(path, "sha256")

    def ftp_XSHA1(self, path):
        self._x_hash(path, "sha1")

    def ftp_XMD5(self, path):
        self._x_hash(path, "md5")

    def ftp_RNFR(self, path):
        if "levado" in os.path.basename(path):
            self.respond("550 No such file or directory.")
        else:
            super().ftp_RNFR(path)

    def ftp_RNTO(self, path):
        if self._rnfr and self.fs.lexists(path):
            self._rnfr = None
            self.respond("550 Cannot create a file when that file already exists.")
        elif self._rnfr and os.path.basename(path).startswith("preso"):
            self._rnfr = None
            self.respond("550 The process cannot access the file because it is being used.")
        else:
            super().ftp_RNTO(path)


class HashErradoHandler(HashHandler):
    """Announces the hash commands and answers each with a wrong value."""

    def resumo(self, caminho, algoritmo):
        valor = super().resumo(caminho, algoritmo)
        return ("0" if valor[0] != "0" else "1") + valor[1:]


# The unstable server's dice: a fixed seed, so a run of the suite meets the same failures.
SORTE_INSTAVEL = random.Random(int(os.environ.get("FTP_SEMENTE_INSTAVEL", "28")))
CHANCE_QUEDA = 0.35
CHANCE_LOGIN_RECUSADO = 0.15
CHANCE_NOME_RECUSADO = 0.15


class DadosInstaveis(DadosContados):
    """Cuts the whole session, as a dropped link does, at a random point of some uploads."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.corte = None
        if SORTE_INSTAVEL.random() < CHANCE_QUEDA:
            self.corte = SORTE_INSTAVEL.randint(1, 3 * 1024 * 1024)

    def handle_read(self):
        super().handle_read()
        if self.corte is not None and self.get_transmitted_bytes() >= self.corte:
            self.cmd_channel.close()

    handle_read_event = handle_read


class InstavelHandler(FTPHandler):
    """A user's own server on a poor line: some logins get "not now" (421) and the session is
    closed, some renames get "busy" (450), and some uploads are cut at a random offset."""

    def ftp_PASS(self, line):
        if SORTE_INSTAVEL.random() < CHANCE_LOGIN_RECUSADO:
            self.respond("421 Muitas conexões; tente mais tarde.")
            self.close_when_done()
        else:
            super().ftp_PASS(line)

    def ftp_RNTO(self, path):
        if self._rnfr and SORTE_INSTAVEL.random() < CHANCE_NOME_RECUSADO:
            self._rnfr = None
            self.respond("450 Arquivo em uso; tente mais tarde.")
        else:
            super().ftp_RNTO(path)


class SemTamanhoHandler(FTPHandler):
    """Answers no SIZE and offers no hash, as some old servers do."""

    proto_cmds = {nome: dados for nome, dados in proto_cmds.items() if nome != "SIZE"}


def registrar_comandos(handler, arquivo):
    """The handler, writing each command to arquivo before it runs."""
    original = handler.pre_process_command

    def pre_process_command(self, line, cmd, arg):
        with open(arquivo, "a", encoding="utf-8") as registro:
            registro.write(("PASS ****" if cmd == "PASS" else line) + "\n")
        return original(self, line, cmd, arg)

    handler.pre_process_command = pre_process_command


class Servidor(ThreadedFTPServer):
    # The sessions' loops poll with a period too (see main).
    poll_timeout = 0.2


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
    usuarios = Autorizador(home)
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
        "FTP_PORTA_QUEDA": configurar(
            FTPHandler, usuarios, dtp_handler=DadosQueCaem, use_sendfile=False
        ),
        "FTP_PORTA_PARADA": configurar(
            FTPHandler, usuarios, dtp_handler=DadosQueParam, use_sendfile=False
        ),
        "FTP_PORTA_HASH": configurar(HashHandler, usuarios),
        "FTP_PORTA_HASH_ERRADO": configurar(HashErradoHandler, usuarios),
        "FTP_PORTA_SEM_TAMANHO": configurar(SemTamanhoHandler, usuarios),
        "FTP_PORTA_INSTAVEL": configurar(
            InstavelHandler, usuarios, dtp_handler=DadosInstaveis, use_sendfile=False
        ),
    }
    if os.environ.get("FTP_REGISTRAR_COMANDOS"):
        pasta_comandos = os.path.join(pasta, "comandos")
        os.makedirs(pasta_comandos, exist_ok=True)
        for nome, handler in handlers.items():
            registrar_comandos(handler, os.path.join(pasta_comandos, nome))
    DadosContados.pasta_contagem = os.path.join(pasta, "contagem")
    os.makedirs(DadosContados.pasta_contagem, exist_ok=True)
    laco = IOLoop.instance()
    # A thread and a loop per session: tests run side by side, and a TLS handshake waiting in one
    # session stalled another's in a shared loop.
    servidores = {nome: Servidor(("127.0.0.1", 0), h, ioloop=laco) for nome, h in handlers.items()}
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
