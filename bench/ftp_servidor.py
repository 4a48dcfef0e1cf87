"""FTP server on loopback for bench/run: one user with full rights in one folder.

    ftp_servidor.py PASTA ARQUIVO_PORTA

The login comes in TMK_BENCH_USUARIO and TMK_BENCH_SENHA. Once it listens, the port is written
to ARQUIVO_PORTA. Data connections move 1 MiB a call instead of pyftpdlib's 64 KiB, so the
server holds back the clients it serves less on 1 GiB transfers.
"""

import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

BLOCO = 1024 * 1024


class Dados(DTPHandler):
    ac_in_buffer_size = BLOCO
    ac_out_buffer_size = BLOCO


def main():
    pasta, arquivo_porta = sys.argv[1:3]
    logging.basicConfig(level=logging.WARNING)
    usuarios = DummyAuthorizer()
    usuarios.add_user(
        os.environ["TMK_BENCH_USUARIO"], os.environ["TMK_BENCH_SENHA"], pasta, perm="elradfmwMT"
    )
    atributos = dict(authorizer=usuarios, dtp_handler=Dados, auth_failed_timeout=0)
    servidor = FTPServer(("127.0.0.1", 0), type("Controle", (FTPHandler,), atributos))
    temporario = arquivo_porta + ".tmp"
    with open(temporario, "w") as arquivo:
        arquivo.write(f"{servidor.address[1]}\n")
    os.replace(temporario, arquivo_porta)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
