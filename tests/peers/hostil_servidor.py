"""Misbehaving FTP servers on loopback for the test suite (started by hostil.sh).

    hostil_servidor.py PASTA

HOSTIL_PORTA_MUDO accepts connections and never greets. HOSTIL_PORTA_SEM_TLS greets, refuses
AUTH and every login, and appends each command line it receives, as received, to
PASTA/recebido.log: what a client gave away to a server it should not trust. Once both listen,
the ports are written to PASTA/portas, one NAME=port a line.
"""

import asyncio
import os
import sys


async def mudo(leitor, escritor):
    # Holds the connection open and silent until the client gives up.
    await leitor.read()
    escritor.close()


RESPOSTAS = {
    b"AUTH": b"502 AUTH not implemented.\r\n",
    b"USER": b"331 Password required.\r\n",
    b"PASS": b"530 Login incorrect.\r\n",
    b"QUIT": b"221 Bye.\r\n",
}


def sem_tls(registro):
    async def atender(leitor, escritor):
        escritor.write(b"220 Servidor sem TLS.\r\n")
        await escritor.drain()
        while linha := await leitor.readline():
            with open(registro, "ab") as arquivo:
                arquivo.write(linha)
            verbo = linha.split(b" ", 1)[0].strip().upper()
            escritor.write(RESPOSTAS.get(verbo, b"500 Unknown command.\r\n"))
            await escritor.drain()
            if verbo == b"QUIT":
                break
        escritor.close()

    return atender


async def main():
    pasta = sys.argv[1]
    servidores = {
        "HOSTIL_PORTA_MUDO": await asyncio.start_server(mudo, "127.0.0.1", 0),
        "HOSTIL_PORTA_SEM_TLS": await asyncio.start_server(
            sem_tls(os.path.join(pasta, "recebido.log")), "127.0.0.1", 0
        ),
    }
    temporario = os.path.join(pasta, "portas.tmp")
    with open(temporario, "w") as arquivo:
        for nome, servidor in servidores.items():
            arquivo.write(f"{nome}={servidor.sockets[0].getsockname()[1]}\n")
    os.replace(temporario, os.path.join(pasta, "portas"))
    await asyncio.gather(*(s.serve_forever() for s in servidores.values()))


if __name__ == "__main__":
    asyncio.run(main())
